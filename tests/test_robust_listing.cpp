// The start window against bad listing pages, bad thumbnails and a faulty store: every load
// ends within the fetch limits, keeps the rows the page does give, and leaves the window
// usable for the next click.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/catalogue_support.h"
#include "tests/support/test_robust_support.h"

using namespace catalogue_test;
using namespace robust_test;

namespace {

const std::string kPopular = "/compound?page=1&sort=Hot";
const std::string kNewest = "/compound?page=1&sort=New";

class RobustListing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { program_store(); }
  void SetUp() override {
    limits::set_fetch_limits(short_limits());
    store().clear_routes();
    store().clear_log();
  }
  void TearDown() override {
    wait_for_loads(kFaultWaitMs);
    limits::set_fetch_limits({});
  }
  static store_test::StoreFixture& store() { return program_store(); }

  static void load(const kit::ExControl& button, int timeout_ms = kFaultWaitMs) {
    click(button);
    ASSERT_TRUE(wait_for_loads(timeout_ms)) << "a load did not end";
  }

  static rt::Text cell(int row, int column) {
    return rt::list_get_cell_text(catalogue_table, row, column);
  }

  // A sound page loads after whatever came before, and its card shows its theme.
  static void expect_usable() {
    const Card good{"/theme/good", "good", store().base_url() + "/thumb/good.png", "1"};
    store().route("/thumb/good.png", {.body = small_png(1), .content_type = "image/png"});
    store().route(kNewest, {.body = listing_page({good})});
    load(*newest_listing_button);
    EXPECT_EQ(rt::list_row_count(catalogue_table), 1);
    EXPECT_EQ(card_captions[1]->ButtonText(), caption_of("good", "1"));
    EXPECT_TRUE(draws_picture(*card_pictures[1]));
    EXPECT_EQ(sheet_label->LabelText(), sheet_counter(1));
  }
};

Card plain_card(int n) {
  return {"/theme/" + std::to_string(n), "name" + std::to_string(n),
          "/thumb/" + std::to_string(n), "c" + std::to_string(n)};
}

// Pages whose bytes are not what the store should send: the cards they still hold are found.
struct PageCase {
  const char* name;
  std::function<std::string()> body;
  std::vector<std::string> names;  // UTF-8, the rows' theme names in order
};

TEST_F(RobustListing, BrokenPagesKeepTheCardsTheyHold) {
  const std::string a = card_markup({"/theme/a", "主题甲", "", "免费"});
  const std::string b = card_markup({"/theme/b", "主题乙", "", "免费"});
  const PageCase cases[] = {
      {"random bytes", [] { return random_bytes(256 << 10, 1); }, {}},
      {"empty body", [] { return std::string(); }, {}},
      {"cards between random bytes",
       [&] { return random_bytes(5000, 2) + a + random_bytes(5000, 3) + b + random_bytes(99, 4); },
       {"主题甲", "主题乙"}},
      {"invalid UTF-8 around and inside the cards",
       [&] {
         return "\xff\xfe\xc0\x80" + a + "\xed\xa0\x80\x80" +
                card_markup({"/theme/c", "主\xe9\xa2题", "", "免费"}) + b;
       },
       {"主题甲", "主\xEF\xBF\xBD题", "主题乙"}},
      {"cut in the middle of a character of the next card",
       [&] {
         const std::string page = listing_page({{"/theme/a", "主题甲", "", "1"}}) + b;
         return page.substr(0, page.find("主题乙") + 2);
       },
       {"主题甲"}},
      {"NUL bytes inside a card",
       [] { return card_markup({"/theme/n", std::string("a\0b", 3), "", "1"}); },
       {std::string("a\0b", 3)}},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    store().route(kPopular, {.body = c.body()});
    load(*popular_listing_button);
    ASSERT_EQ(rt::list_row_count(catalogue_table), int(c.names.size()));
    for (size_t row = 0; row < c.names.size(); ++row) {
      EXPECT_EQ(cell(int(row), kThemeNameColumn), rt::from_utf8(c.names[row])) << row;
      EXPECT_EQ(card_captions[row + 1]->ButtonText(),
                caption_of(rt::from_utf8(c.names[row]), cell(int(row), kChargeColumn)));
    }
    for (size_t card = c.names.size() + 1; card <= 5; ++card)
      EXPECT_EQ(card_captions[card]->ButtonText(), caption_of("", ""));
  }
  expect_usable();
}

// A row's expected cells: an exact text, or "begin*end" for a text that runs on into the next
// card's markup.
bool cell_matches(const rt::Text& actual, const std::string& expected) {
  const size_t star = expected.find('*');
  if (star == std::string::npos) return actual == expected;
  const std::string begin = expected.substr(0, star), end = expected.substr(star + 1);
  return actual.size() >= begin.size() + end.size() && actual.compare(0, begin.size(), begin) == 0 &&
         actual.compare(actual.size() - end.size(), end.size(), end) == 0;
}

struct MissingPiece {
  const char* after;  // card 2's markup loses the first `piece` after this text
  const char* piece;
  // The row that card 2 gives with the markup of card 3 (link, name, thumbnail, charge), or
  // none when card 2 gives no row and card 3 its own.
  std::vector<std::string> merged;
};

// Cards 1 to 4; card 2 lacks one piece of the card pattern. The pattern completes at the first
// place it can: card 2 runs on into card 3 (which then gives no row) or is skipped.
TEST_F(RobustListing, ACardLackingAPieceOfThePatternMergesOrDrops) {
  const MissingPiece cases[] = {
      {"", "<div class=\"thumb\">", {}},
      {"", "<a href=\"", {"/theme/3", "name3", "/thumb/3", "c3"}},
      {"", "\" title=\"", {"/theme/2name2*/theme/3", "name3", "/thumb/3", "c3"}},
      {"", "\"><b><img", {"/theme/2", "name2 data-original=*name3", "/thumb/3", "c3"}},
      {"<img", "=\"", {"/theme/2", "name2", "/img/blank.gif*/thumb/3", "c3"}},
      {"", "\" src=", {"/theme/2", "name2", "/thumb/2\"/img/blank.gif*/thumb/3", "c3"}},
      {"", "<span class=\"", {"/theme/2", "name2", "/thumb/2", "c3"}},
      // The class then runs on to the next "\">", which closes card 3's thumbnail opening.
      {"<span class=\"", "\">", {"/theme/2", "name2", "/thumb/2", "\n  <a href=\"/theme/3\"*c3"}},
      {"", "</span>", {"/theme/2", "name2", "/thumb/2", "c2</p>*c3"}},
  };
  for (const MissingPiece& c : cases) {
    SCOPED_TRACE(c.piece);
    std::string second = card_markup(plain_card(2));
    const size_t at = second.find(c.piece, second.find(c.after) + std::string(c.after).size());
    ASSERT_NE(at, std::string::npos);
    second.erase(at, std::string(c.piece).size());
    store().route(kPopular, {.body = card_markup(plain_card(1)) + second +
                                     card_markup(plain_card(3)) + card_markup(plain_card(4))});
    load(*popular_listing_button);

    std::vector<std::vector<std::string>> rows = {{"/theme/1", "name1", "/thumb/1", "c1"}};
    rows.push_back(c.merged.empty() ? std::vector<std::string>{"/theme/3", "name3", "/thumb/3", "c3"}
                                    : c.merged);
    rows.push_back({"/theme/4", "name4", "/thumb/4", "c4"});
    ASSERT_EQ(rt::list_row_count(catalogue_table), 3);
    const int columns[] = {kDetailLinkColumn, kThemeNameColumn, kThumbnailColumn, kChargeColumn};
    for (int row = 0; row < 3; ++row)
      for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(cell_matches(cell(row, columns[i]), rows[row][i]))
            << "row " << row << " column " << columns[i] << ": " << cell(row, columns[i]);
    EXPECT_EQ(card_captions[2]->ButtonText(),
              caption_of(cell(1, kThemeNameColumn), cell(1, kChargeColumn)));
  }
  expect_usable();
}

TEST_F(RobustListing, TenThousandCardsAllBecomeRowsAndTheSheetsShowTheFirstThirty) {
  std::string page;
  for (int n = 1; n <= 10000; ++n) page += card_markup(plain_card(n));
  limits::set_fetch_limits(roomy_limits());  // the page is beyond the short cap
  store().route(kPopular, {.body = page});
  load(*popular_listing_button, kRoomyWaitMs);
  ASSERT_EQ(rt::list_row_count(catalogue_table), 10000);
  EXPECT_EQ(cell(9999, kSerialColumn), "10000");
  EXPECT_EQ(cell(9999, kDetailLinkColumn), "/theme/10000");
  for (int sheet = 1; sheet <= 7; ++sheet) {
    const int first = ((sheet - 1) % 6) * 5;
    for (int card = 1; card <= 5; ++card)
      EXPECT_EQ(card_captions[card]->ButtonText(),
                caption_of("name" + std::to_string(first + card), "c" + std::to_string(first + card)))
          << "sheet " << sheet << " card " << card;
    click(*next_sheet_button);
  }
}

// A page near the 64 MiB cap: its cards at the start and at the end are found, in time and
// without copies of the page per card.
void load_fifty_megabytes(const std::string& filler, const std::string& second_link) {
  limits::set_fetch_limits(roomy_limits());
  std::string page = card_markup(plain_card(1));
  page.reserve(size_t(51) << 20);
  while (page.size() < size_t(50) << 20) page += filler;
  page += card_markup(plain_card(2));
  program_store().route(kPopular, {.body = std::move(page)});
  const long before = peak_rss_mib();
  click(*popular_listing_button);
  ASSERT_TRUE(wait_for_loads(60000));
  program_store().clear_routes();
  ASSERT_EQ(rt::list_row_count(catalogue_table), 2);
  EXPECT_EQ(rt::list_get_cell_text(catalogue_table, 0, kThemeNameColumn), "name1");
  EXPECT_EQ(rt::list_get_cell_text(catalogue_table, 1, kDetailLinkColumn), second_link);
  EXPECT_EQ(rt::list_get_cell_text(catalogue_table, 1, kChargeColumn), "c2");
  EXPECT_FALSE(test_support::grab_window(catalogue_window).isNull());
  // The store's copies and the page's bytes, text and converted text: a few hundred MiB.
  EXPECT_LT(peak_rss_mib() - before, 1024);
}

TEST_F(RobustListing, AFiftyMegabytePageLoadsWithBoundedMemory) {
  load_fifty_megabytes("<p>nothing to see here, just text</p>\n", "/theme/2");
  expect_usable();
}

// The first opening's match runs through all the others to the last card, so card 2's
// caption is a 50 MB text.
TEST_F(RobustListing, AFiftyMegabyteCaptionLoadsWithBoundedMemory) {
  load_fifty_megabytes("<div class=\"thumb\"><a href=\"x\" title=\"", "x");
  expect_usable();
}

// Thumbnails that are no pictures, or pictures too large to decode: the card stays empty,
// its caption is written all the same, and the window still draws and takes clicks.
TEST_F(RobustListing, BadThumbnailsDrawNothing) {
  const std::string png = small_png(7), jpeg = small_jpeg();
  const struct {
    const char* name;
    std::string bytes;
    bool drawn;
  } pictures[] = {
      {"garbage", random_bytes(3000, 5), false},
      {"a PNG cut after its header", png.substr(0, 40), false},
      {"a JPEG cut after its header", jpeg.substr(0, 200), false},
      {"a page served as a picture", "<html>not a picture</html>", false},
      {"a PNG claiming 30000 by 30000", png_bomb(), false},
      {"a tiny GIF on a 65535 by 65535 canvas", gif_bomb(), false},
      {"a sound PNG", png, true},
  };
  std::vector<Card> cards;
  int n = 0;
  for (const auto& p : pictures) {
    const std::string path = "/thumb/bad" + std::to_string(++n);
    store().route(path, {.body = p.bytes, .content_type = "image/png"});
    cards.push_back({"/theme/" + std::to_string(n), p.name, store().base_url() + path, "1"});
  }
  store().route(kPopular, {.body = listing_page(cards)});
  load(*popular_listing_button);
  for (size_t i = 0; i < cards.size(); ++i) {
    const int card = int(i % 5) + 1;
    if (i > 0 && card == 1) click(*next_sheet_button);
    SCOPED_TRACE(pictures[i].name);
    EXPECT_EQ(card_pictures[card]->Picture(), pictures[i].bytes);
    EXPECT_EQ(draws_picture(*card_pictures[card]), pictures[i].drawn);
    EXPECT_EQ(card_captions[card]->ButtonText(), caption_of(rt::from_utf8(pictures[i].name), "1"));
    EXPECT_FALSE(test_support::grab_window(catalogue_window).isNull());
  }
  expect_usable();
}

// Links of other kinds as thumbnail and detail links: nothing but the store is ever asked,
// their pictures stay empty, and the cells hold the links as the page gave them.
TEST_F(RobustListing, ForeignLinksReachNothingButTheStore) {
  store_test::StoreFixture elsewhere;
  elsewhere.set_default({.body = small_png(3), .content_type = "image/png"});
  const std::string other = "127.0.0.1:" + std::to_string(elsewhere.port());
  const std::string file = temp_file_address("thumb.png", small_png(4));
  const std::string base = store().base_url();
  store().route("/thumb/a%20b%22c'd.png", {.body = small_png(5), .content_type = "image/png"});
  const struct {
    std::string thumbnail;
    bool drawn;
  } links[] = {
      {file, false},
      {"ftp://" + other + "/t.png", false},
      {"javascript:fetch('http://" + other + "/t.png')", false},
      {"//" + other + "/t.png", false},
      {"http://" + other + ":1@127.0.0.1/t.png", false},
      {base + "/thumb/" + std::string(100000, 'x') + ".png", false},
      {base + "/thumb/a b\"c'd.png", true},  // blanks and quotes go encoded, to the store
      {"http://" + other + "\n/t.png", false},
      {"gopher://" + other + "/t.png", false},
      {"http://" + other + "\r\nHost: x/t.png", false},
  };
  std::vector<Card> cards;
  for (const auto& link : links)
    cards.push_back({"/theme/x", "t", link.thumbnail, "1"});
  store().route(kPopular, {.body = listing_page(cards)});
  load(*popular_listing_button);
  ASSERT_EQ(rt::list_row_count(catalogue_table), int(std::size(links)));
  for (size_t i = 0; i < std::size(links); ++i) {
    const int card = int(i % 5) + 1;
    if (i > 0 && card == 1) {
      click(*next_sheet_button);
      ASSERT_TRUE(wait_for_loads());
    }
    SCOPED_TRACE(links[i].thumbnail.substr(0, 80));
    EXPECT_EQ(cell(int(i), kThumbnailColumn), links[i].thumbnail);
    EXPECT_EQ(draws_picture(*card_pictures[card]), links[i].drawn);
    EXPECT_EQ(card_pictures[card]->Picture().empty(), !links[i].drawn);
  }
  EXPECT_EQ(elsewhere.connection_count(), 0);
  for (const auto& target : store().targets())
    EXPECT_TRUE(target.rfind("/compound", 0) == 0 || target == "/thumb/a%20b%22c'd.png")
        << target.substr(0, 80);
  expect_usable();
}

// Every fault of the store, for the listing page and for the thumbnails.
TEST_F(RobustListing, FaultsOfTheStoreEndEveryLoad) {
  const std::string page = listing_page({plain_card(1), plain_card(2)});
  for (const Fault& fault : faults(page, "text/html; charset=utf-8")) {
    SCOPED_TRACE(std::string("listing page: ") + fault.name);
    route_fault(store(), kPopular, fault);
    load(*popular_listing_button);
    EXPECT_EQ(rt::list_row_count(catalogue_table), 0);
    EXPECT_EQ(card_captions[1]->ButtonText(), caption_of("", ""));
  }

  // One thumbnail per fault, five to a sheet, with a sound one among them; then a sheet click,
  // which reads them on the window's thread.
  std::vector<Card> cards;
  int n = 0;
  for (const Fault& fault : faults(small_png(8), "image/png")) {
    const std::string path = "/thumb/fault" + std::to_string(++n);
    route_fault(store(), path, fault);
    cards.push_back({"/theme/" + std::to_string(n), fault.name, store().base_url() + path, "1"});
  }
  store().route("/thumb/sound", {.body = small_png(2), .content_type = "image/png"});
  cards.insert(cards.begin() + 2, {"/theme/sound", "sound", store().base_url() + "/thumb/sound", "1"});
  store().route(kPopular, {.body = listing_page(cards)});
  load(*popular_listing_button);
  for (int sheet = 1; sheet <= 2; ++sheet) {
    if (sheet == 2) click(*next_sheet_button);
    for (int card = 1; card <= 5; ++card) {
      const size_t i = size_t(sheet - 1) * 5 + size_t(card - 1);
      if (i >= cards.size()) break;
      SCOPED_TRACE(cards[i].name);
      EXPECT_EQ(card_captions[card]->ButtonText(), caption_of(rt::from_utf8(cards[i].name), "1"));
      EXPECT_EQ(draws_picture(*card_pictures[card]), cards[i].name == "sound");
    }
  }
  expect_usable();
}

// A hundred listing, page and sheet clicks as fast as they come: the window ends on the last
// page asked for, every load it started has ended and read its own page.
TEST_F(RobustListing, AHundredQuickClicksEndOnTheLastPageAskedFor) {
  for (int page = 1; page <= 30; ++page) {
    std::vector<Card> cards;
    for (int n = 1; n <= 7; ++n)
      cards.push_back({"/theme/" + std::to_string(page) + "-" + std::to_string(n),
                       "p" + std::to_string(page) + "n" + std::to_string(n), "", "1"});
    store().route("/compound?page=" + std::to_string(page) + "&sort=Hot",
                  {.body = listing_page(cards), .delay_ms = page % 3 * 5});
  }
  store().route(kNewest, {.body = listing_page({plain_card(1)})});
  click(*popular_listing_button);
  int page = 1, listing_clicks = 1;
  for (int i = 1; i < 100; ++i) {
    switch (i % 5) {
      case 0: click(*next_sheet_button); break;
      case 1: click(*previous_page_button); ++listing_clicks; page = page > 1 ? page - 1 : 1; break;
      case 4: click(*previous_sheet_button); break;
      default: click(*next_page_button); ++listing_clicks; page = page % 30 + 1; break;
    }
  }
  click(*next_page_button);
  ++listing_clicks;
  page = page % 30 + 1;
  ASSERT_TRUE(wait_for_loads(60000));
  EXPECT_EQ(current_page, page);
  EXPECT_EQ(page_box->EditText(), rt::int_to_text(page));
  EXPECT_EQ(sheet_label->LabelText(), sheet_counter(1));
  EXPECT_EQ(listing_targets(store()).size(), size_t(listing_clicks));
  EXPECT_EQ(listing_targets(store()).back(), "/compound?page=" + std::to_string(page) + "&sort=Hot");
  ASSERT_EQ(rt::list_row_count(catalogue_table), 7);
  for (int card = 1; card <= 5; ++card)
    EXPECT_EQ(card_captions[card]->ButtonText(),
              caption_of("p" + std::to_string(page) + "n" + std::to_string(card), "1"));
  expect_usable();
}

}  // namespace
