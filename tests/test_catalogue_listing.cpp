// Listing loads and the sheet display: the rows a page gives, the cards each sheet shows, and
// opening the theme of a card.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "runtime/window_native.h"
#include "tests/support/catalogue_support.h"
#include "tests/support/public_store.h"

using namespace catalogue_test;

namespace {

constexpr kit::Argb kBlack = 0xDE000000, kBlue = 0xDE0000FF;

// Charges that cover the free test: only the exact text is free.
const char* const kCharges[] = {"免费", "10积分", " 免费", "免费 "};

// Theme n (from 1) of a generated listing.
Card theme(const store_test::StoreFixture& store, int n) {
  return {"/theme/" + std::to_string(n), "主题" + std::to_string(n),
          store.base_url() + "/thumb/" + std::to_string(n) + ".png", kCharges[n % 4]};
}

class CatalogueListing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { program_store(); }
  void SetUp() override {
    store().clear_routes();
    store().clear_log();
  }
  static store_test::StoreFixture& store() { return program_store(); }

  // Serves `count` generated themes at `target` with their thumbnails.
  static std::vector<Card> serve_listing(const std::string& target, int count) {
    std::vector<Card> cards;
    for (int n = 1; n <= count; ++n) {
      cards.push_back(theme(store(), n));
      store().route("/thumb/" + std::to_string(n) + ".png",
                    {.body = thumbnail_png(n), .content_type = "image/png"});
    }
    store().route(target, {.body = listing_page(cards)});
    return cards;
  }

  static void load_popular() {
    click(*popular_listing_button);
    ASSERT_TRUE(wait_for_loads());
  }

  // Card k shows row first_row + k - 1 of `cards`, or nothing past the last row.
  static void expect_sheet(const std::vector<Card>& cards, int first_row) {
    for (int card = 1; card <= 5; ++card) {
      const size_t row = first_row + card - 1;
      SCOPED_TRACE(testing::Message() << "card " << card << " row " << row);
      if (row < cards.size()) {
        const Card& c = cards[row];
        const bool free = c.charge == "免费";
        EXPECT_EQ(card_captions[card]->ButtonText(),
                  caption_of(rt::from_utf8(c.name), rt::from_utf8(c.charge)));
        EXPECT_EQ(card_pictures[card]->Picture(), thumbnail_png(static_cast<int>(row) + 1));
        EXPECT_EQ(card_captions[card]->ButtonEffectColour(), free ? kBlue : kBlack);
        EXPECT_EQ(card_captions[card]->ButtonFontStyle(), free ? 1 : 0);
      } else {
        EXPECT_EQ(card_captions[card]->ButtonText(), caption_of("", ""));
        EXPECT_TRUE(card_pictures[card]->Picture().empty());
        EXPECT_EQ(card_captions[card]->ButtonEffectColour(), kBlack);
        EXPECT_EQ(card_captions[card]->ButtonFontStyle(), 0);
      }
    }
  }
};

TEST_F(CatalogueListing, EveryMatchBecomesARowAndTheFirstSheetShowsRowsZeroToFour) {
  const auto cards = serve_listing("/compound?page=1&sort=Hot", 36);
  load_popular();
  ASSERT_EQ(rt::list_row_count(catalogue_table), 36);
  for (int row = 0; row < 36; ++row) {
    SCOPED_TRACE(row);
    const Card& c = cards[row];
    EXPECT_EQ(rt::list_get_cell_text(catalogue_table, row, 0), rt::int_to_text(row + 1));
    EXPECT_EQ(rt::list_get_cell_text(catalogue_table, row, 1), c.link);
    EXPECT_EQ(rt::list_get_cell_text(catalogue_table, row, 2), rt::from_utf8(c.name));
    EXPECT_EQ(rt::list_get_cell_text(catalogue_table, row, 3), c.thumbnail);
    EXPECT_EQ(rt::list_get_cell_text(catalogue_table, row, 4), rt::from_utf8(c.charge));
  }
  expect_sheet(cards, 0);
  EXPECT_EQ(rt::current_selection(catalogue_table), 4);
  EXPECT_EQ(listing_targets(store()), std::vector<std::string>{"/compound?page=1&sort=Hot"});
  if (const char* dir = std::getenv("CATALOGUE_GRAB_DIR"))
    test_support::grab_window(catalogue_window).save(QString(dir) + "/catalogue_listing.png");
}

// Cells hold the groups exactly as captured; a card without its charge span runs on into the
// next card's markup, takes that card's charge, and the next card gives no row of its own.
TEST_F(CatalogueListing, CellsKeepTheirTextsAndACardWithoutChargeMergesWithTheNext) {
  const Card entity{"/theme/a", "Tom &amp; Jerry", "", "  免费  "};
  const Card no_charge{"/theme/b", "无价签", "", ""};
  const Card next{"/theme/c", "下一个", "", "免费"};
  const Card nameless{"/theme/d", "", "", "8元"};
  store().route("/compound?page=1&sort=Hot",
                {.body = "<html>" + card_markup(entity) + card_markup(no_charge, false) +
                         card_markup(next) + card_markup(nameless) + "</html>"});
  load_popular();

  const struct {
    const char *link, *name, *charge;
  } kRows[] = {
      {"/theme/a", "Tom &amp; Jerry", "  免费  "},
      {"/theme/b", "无价签", "免费"},
      {"/theme/d", "", "8元"},
  };
  ASSERT_EQ(rt::list_row_count(catalogue_table), 3);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(rt::list_get_cell_text(catalogue_table, row, 1), kRows[row].link);
    EXPECT_EQ(rt::list_get_cell_text(catalogue_table, row, 2), rt::from_utf8(kRows[row].name));
    EXPECT_EQ(rt::list_get_cell_text(catalogue_table, row, 3), "");
    EXPECT_EQ(rt::list_get_cell_text(catalogue_table, row, 4), rt::from_utf8(kRows[row].charge));
    EXPECT_EQ(card_captions[row + 1]->ButtonText(),
              caption_of(rt::from_utf8(kRows[row].name), rt::from_utf8(kRows[row].charge)));
  }
  EXPECT_EQ(card_captions[1]->ButtonEffectColour(), kBlack);  // blanks around 免费: not free
  EXPECT_EQ(card_captions[2]->ButtonEffectColour(), kBlue);
  EXPECT_EQ(card_captions[2]->ButtonFontStyle(), 1);
  EXPECT_EQ(card_captions[4]->ButtonText(), caption_of("", ""));
}

TEST_F(CatalogueListing, AFailedFetchLeavesAnEmptyTableAndFiveEmptyCards) {
  serve_listing("/compound?page=1&sort=Hot", 8);
  load_popular();
  ASSERT_EQ(rt::list_row_count(catalogue_table), 8);
  store().clear_routes();  // the front listing now answers 404
  click(*front_listing_button);
  ASSERT_TRUE(wait_for_loads());
  EXPECT_EQ(listing_targets(store()).back(), "/compound");
  EXPECT_EQ(rt::list_row_count(catalogue_table), 0);
  expect_sheet({}, 0);
  EXPECT_EQ(rt::current_selection(catalogue_table), 4);
}

TEST_F(CatalogueListing, ANewLoadReplacesEveryRow) {
  serve_listing("/compound?page=1&sort=Hot", 36);
  load_popular();
  const auto fewer = serve_listing("/compound?page=1&sort=New", 3);
  click(*newest_listing_button);
  ASSERT_TRUE(wait_for_loads());
  ASSERT_EQ(rt::list_row_count(catalogue_table), 3);
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(rt::list_get_cell_text(catalogue_table, row, 2), rt::from_utf8(fewer[row].name));
  EXPECT_EQ(rt::list_get_cell_text(catalogue_table, 3, 2), "");
  expect_sheet(fewer, 0);
}

// Each step clicks a sheet button and names the sheet shown, its first row and where the row
// cursor ends; every card is checked against its row.
struct SheetWalk {
  const char* name;
  int rows;
  struct Step {
    bool next;
    int sheet, first_row, cursor;
  };
  std::vector<Step> steps;
};

class CatalogueSheets : public CatalogueListing,
                        public ::testing::WithParamInterface<SheetWalk> {};

TEST_P(CatalogueSheets, ShowTheRowsOfEachSheet) {
  const auto cards = serve_listing("/compound?page=1&sort=Hot", GetParam().rows);
  load_popular();
  expect_sheet(cards, 0);
  for (const auto& step : GetParam().steps) {
    SCOPED_TRACE(testing::Message() << (step.next ? "next" : "previous") << " to sheet "
                                    << step.sheet);
    click(step.next ? *next_sheet_button : *previous_sheet_button);
    EXPECT_EQ(current_sheet, step.sheet);
    EXPECT_EQ(sheet_label->LabelText(), sheet_counter(step.sheet));
    expect_sheet(cards, step.first_row);
    EXPECT_EQ(rt::current_selection(catalogue_table), step.cursor);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Walks, CatalogueSheets,
    ::testing::Values(
        SheetWalk{"ForwardRoundTheSixSheets",
                  36,
                  {{true, 2, 5, 9},
                   {true, 3, 10, 14},
                   {true, 4, 15, 19},
                   {true, 5, 20, 24},
                   {true, 6, 25, 29},
                   {true, 1, 0, 4},  // rows from 30 on are never shown
                   {true, 2, 5, 9}}},
        SheetWalk{"BackwardAndForwardAgain",
                  36,
                  {{true, 2, 5, 9},
                   {true, 3, 10, 14},
                   {true, 4, 15, 19},
                   {false, 3, 10, 14},
                   {true, 4, 15, 19},
                   {false, 3, 10, 14},
                   {false, 2, 5, 9},
                   {false, 1, 0, 4},
                   {false, 1, 0, 4}}},
        SheetWalk{"TwelveRows",
                  12,
                  {{true, 2, 5, 9},
                   {true, 3, 10, 14},
                   {true, 4, 15, 19},
                   {true, 5, 20, 24},
                   {true, 6, 25, 29},
                   {false, 5, 20, 24}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two page clicks, then a sheet click while the first of the two loads still runs: the second
// load must show the sheet that the counter names, which is the sheet its cards open.
struct SheetClickDuringLoads {
  const char* name;
  int page_delay_ms, thumbnail_delay_ms;
  const char* click_after;  // the request of the first load to wait for before the sheet click
};

class CatalogueSheetClickDuringLoads
    : public CatalogueListing,
      public ::testing::WithParamInterface<SheetClickDuringLoads> {};

TEST_P(CatalogueSheetClickDuringLoads, TheLastLoadShowsTheSheetItsCardsOpen) {
  serve_listing("/compound?page=1&sort=Hot", 1);
  load_popular();
  std::vector<Card> first;
  for (int n = 1; n <= 12; ++n) {
    first.push_back({"/first/" + std::to_string(n), "前" + std::to_string(n),
                     store().base_url() + "/first/" + std::to_string(n) + ".png", "1"});
    store().route("/first/" + std::to_string(n) + ".png",
                  {.body = thumbnail_png(50 + n), .content_type = "image/png",
                   .delay_ms = GetParam().thumbnail_delay_ms});
  }
  store().route("/compound?page=2&sort=Hot",
                {.body = listing_page(first), .delay_ms = GetParam().page_delay_ms});
  const auto last = serve_listing("/compound?page=3&sort=Hot", 12);

  click(*next_page_button);
  click(*next_page_button);
  ASSERT_TRUE(test_support::wait_until([&] {
    for (const auto& target : store().targets())
      if (target == GetParam().click_after) return true;
    return false;
  }));
  click(*next_sheet_button);
  ASSERT_TRUE(wait_for_loads());

  EXPECT_EQ(current_sheet, 2);
  EXPECT_EQ(sheet_label->LabelText(), sheet_counter(2));
  expect_sheet(last, 5);
  EXPECT_EQ(rt::current_selection(catalogue_table), 9);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, CatalogueSheetClickDuringLoads,
    ::testing::Values(
        SheetClickDuringLoads{"WhileTheFirstReadsItsPage", 400, 0, "/compound?page=2&sort=Hot"},
        SheetClickDuringLoads{"WhileTheFirstShowsItsSheet", 0, 400, "/first/1.png"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueListing, ShowingASheetAgainFetchesItsThumbnailsAgain) {
  serve_listing("/compound?page=1&sort=Hot", 10);
  load_popular();
  auto fetches_of_first = [] {
    size_t count = 0;
    for (const auto& target : store().targets()) count += target == "/thumb/1.png";
    return count;
  };
  EXPECT_EQ(fetches_of_first(), 1u);
  click(*previous_sheet_button);  // stays on sheet 1
  EXPECT_EQ(fetches_of_first(), 2u);
}

// A sheet button keeps the window's thread busy while the thumbnails are read: the window is
// drawn all the same, first with the new counter and emptied cards, then card by card.
TEST_F(CatalogueListing, ASheetShownByItsButtonIsDrawnWhileItsThumbnailsArrive) {
  serve_listing("/compound?page=1&sort=Hot", 10);
  store().route("/thumb/7.png",
                {.body = thumbnail_png(7), .content_type = "image/png", .delay_ms = 300});
  load_popular();
  bool emptied = false, first_card_only = false;
  test_support::PaintSpy spy(rt::window_widget(catalogue_hwnd), [&] {
    if (sheet_label->LabelText() != sheet_counter(2) || !card_pictures[2]->Picture().empty())
      return;
    const rt::Bytes first = card_pictures[1]->Picture();
    emptied |= first.empty();
    first_card_only |= first == thumbnail_png(6);
  });
  click(*next_sheet_button);  // sheet 2: card 1 is row 5, card 2 row 6 (slow)
  EXPECT_TRUE(emptied);
  EXPECT_TRUE(first_card_only);
  EXPECT_EQ(card_pictures[2]->Picture(), thumbnail_png(7));
}

// Opens a card with a real click; gives the detail address seen while the detail window was
// open, or "-" when it did not open.
rt::Text open_card_by_click(const kit::ExControl& target) {
  rt::Text seen = "-";
  QElapsedTimer since;
  since.start();
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (!rt::is_loaded(detail_window)) return;
    if (rt::window_disabled(detail_window) && since.elapsed() < 15000) return;
    if (seen == "-") seen = selected_theme_url;
    rt::request_close(detail_window);
  });
  closer.start(20);
  click(target);
  return seen;
}

TEST_F(CatalogueListing, TheCaptionAndThePictureOfACardOpenItsRow) {
  const auto cards = serve_listing("/compound?page=1&sort=Hot", 12);
  load_popular();
  click(*next_sheet_button);  // sheet 2: card 3 is row 7
  EXPECT_EQ(open_card_by_click(*card_captions[3]), store().base_url() + cards[7].link);
  EXPECT_TRUE(selected_theme_url.empty());
  EXPECT_EQ(open_card_by_click(*card_pictures[3]), store().base_url() + cards[7].link);
  EXPECT_TRUE(selected_theme_url.empty());
  click(*next_sheet_button);  // sheet 3: card 3 is row 12, past the last row
  EXPECT_EQ(open_card_by_click(*card_captions[3]), "-");
  EXPECT_TRUE(selected_theme_url.empty());
  EXPECT_TRUE(rt::window_visible(catalogue_window));
}

// A thumbnail may not drive a service on the user's machine: from a public store, neither a
// thumbnail on another loopback server nor one the store redirects there is read, while the
// store's own thumbnails still load.
TEST_F(CatalogueListing, ThumbnailsOutsideAPublicStoresZoneAreNeverRequested) {
  store_test::StoreFixture elsewhere;
  elsewhere.set_default({.body = thumbnail_png(9), .content_type = "image/png"});
  test_support::StoreTreatedAsPublic public_store;
  auto cards = serve_listing("/compound?page=1&sort=Hot", 3);
  cards[0].thumbnail = elsewhere.base_url() + "/jsonrpc?method=aria2.addUri&params=W10=";
  cards[1].thumbnail = store().base_url() + "/thumb/away.png";
  store().route("/thumb/away.png",
                {.status = 302, .headers = {{"Location", elsewhere.base_url() + "/thumb.png"}}});
  store().route("/compound?page=1&sort=Hot", {.body = listing_page(cards)});
  load_popular();

  ASSERT_EQ(rt::list_row_count(catalogue_table), 3);
  EXPECT_TRUE(card_pictures[1]->Picture().empty());
  EXPECT_TRUE(card_pictures[2]->Picture().empty());
  EXPECT_EQ(card_pictures[3]->Picture(), thumbnail_png(3));
  EXPECT_EQ(card_captions[1]->ButtonText(),
            caption_of(rt::from_utf8(cards[0].name), rt::from_utf8(cards[0].charge)));
  EXPECT_EQ(elsewhere.request_count(), 0u);
  EXPECT_EQ(elsewhere.connection_count(), 0);
}

}  // namespace
