// Opening and closing the detail window: where it stands, what it shows before and during
// its load, and the way in from the start window's cards.

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <string>

#include "catalogue/catalogue.h"
#include "tests/support/test_detail_support.h"

namespace {

using namespace detail_test;

// The defaulted comparison checks all four members, so one expectation covers both a window's
// place and its size.
struct Rect4 {
  int left, top, width, height;
  bool operator==(const Rect4&) const = default;
};
// The values are copied at the time of the call, so a rectangle taken before a window moves still
// holds the old place.
Rect4 rect_of(const rt::FormWindow& w) {
  return {rt::window_left(w), rt::window_top(w), rt::window_width(w), rt::window_height(w)};
}

// Rows 0 to 9 of the catalogue table, as a listing load leaves them; row r links to /t/r.
void fill_catalogue_rows(int rows) {
  // Rows left by an earlier test must go first, or the new ones would not start at row 0 and the
  // links would no longer match their row numbers.
  rt::list_remove_all_rows(catalogue_table);
  for (int r = 0; r < rows; ++r) {
    // The first cell counts from 1 while the link counts from 0: row 7 shows 8 and links to
    // /t/7.html. The link is a bare path; the site address is put in front when a card is clicked.
    const int row = rt::list_insert_row(catalogue_table, rt::int_to_text(r + 1));
    rt::list_set_cell_text(catalogue_table, row, kDetailLinkColumn,
                           "/t/" + std::to_string(r) + ".html");
  }
}

// A sheet shows five rows and cards count from 1, so sheet 2, card 3 is row (2 - 1) * 5 + (3 - 1)
// = 7.
TEST(DetailWindow, CardThreeOfSheetTwoOpensRowSevenByCaptionAndPicture) {
  program_store();
  fill_catalogue_rows(10);
  current_sheet = 2;
  for (int type_code : {int(kit::kTextButton), int(kit::kPictureBoxType)}) {
    SCOPED_TRACE(type_code);
    rt::Text seen;
    bool opened = false;
    // Set before the click, because the whole opening runs inside it: the results are checked as
    // soon as the click returns. The address is copied here since it is empty again by then.
    next_opening_body = [&] {
      opened = rt::is_loaded(detail_window);
      seen = selected_theme_url;
      test_support::wait_until(load_done, 10000);
      rt::request_close(detail_window);
    };
    // Identity and type code have to belong to the same control: the caption reports as a text
    // button, the picture as a picture box.
    const int id = type_code == kit::kTextButton ? card_captions[3]->Identity()
                                                 : card_pictures[3]->Identity();
    on_catalogue_click(catalogue_hwnd, id, 0, 0, type_code);
    EXPECT_TRUE(opened);
    EXPECT_EQ(seen, store_base_url + "/t/7.html");
    EXPECT_TRUE(selected_theme_url.empty());
    // Lets the threads of this pass end before the next pass opens the window again.
    test_support::wait_until([] { return rt::running_thread_count() == 0; }, 10000);
  }
}

TEST(DetailWindow, EmptyCardsOpenNothing) {
  program_store();
  fill_catalogue_rows(12);  // sheet 3 holds rows 10 and 11 only
  current_sheet = 3;
  // Card 3 of sheet 3 would be row 2 * 5 + 2 = 12, the first one past the last filled row, 11.
  for (int card : {3, 4, 5}) {
    on_catalogue_click(catalogue_hwnd, card_captions[card]->Identity(), 0, 0, kit::kTextButton);
    EXPECT_FALSE(rt::is_loaded(detail_window)) << card;
    EXPECT_TRUE(selected_theme_url.empty()) << card;
  }
  rt::list_remove_all_rows(catalogue_table);
}

// A link counts as the store's own only if the site address stays the host once the link is
// appended. One starting with "@", for example, would turn the address before it into user
// information and name a new host.
TEST(DetailWindow, CardsLinkingToAnotherSiteOpenNothing) {
  program_store();
  fill_catalogue_rows(5);
  const char* hostile[] = {"@127.0.0.2:18222/t/0.html", ":9999/t/1.html",
                           "/t/2.html\r\nHost: other", "\\@evil/t/3.html", "\t/t/4.html"};
  // Row 0 lies under card 1 of sheet 1, which is why the messages below use hostile[card - 1].
  for (int row = 0; row < 5; ++row)
    rt::list_set_cell_text(catalogue_table, row, kDetailLinkColumn, hostile[row]);
  current_sheet = 1;
  for (int card = 1; card <= 5; ++card) {
    rt::Text opened;  // a window that opens all the same is closed again
    next_opening_body = [&] {
      opened = selected_theme_url;
      test_support::wait_until(load_done, 10000);
      rt::request_close(detail_window);
    };
    on_catalogue_click(catalogue_hwnd, card_pictures[card]->Identity(), 0, 0,
                       kit::kPictureBoxType);
    // If nothing opened, the body may still be set, and it refers to this pass's local text, so it
    // must not outlive the pass.
    next_opening_body = nullptr;
    EXPECT_EQ(opened, "") << hostile[card - 1];
    EXPECT_FALSE(rt::is_loaded(detail_window)) << hostile[card - 1];
    EXPECT_TRUE(selected_theme_url.empty()) << hostile[card - 1];
    test_support::wait_until([] { return rt::running_thread_count() == 0; }, 10000);
  }
  rt::list_remove_all_rows(catalogue_table);
}

TEST(DetailWindow, TakesTheStartWindowsPlaceWhichStaysWhereItWas) {
  program_store();
  rt::set_window_left(catalogue_window, 140);
  rt::set_window_top(catalogue_window, 90);
  const Rect4 start = rect_of(catalogue_window);
  serve_page("/detail/place.html", Page{});
  with_detail_window("/detail/place.html", [&] {
    EXPECT_EQ(rect_of(detail_window), start);
    EXPECT_FALSE(rt::window_visible(catalogue_window));
    EXPECT_TRUE(rt::window_visible(detail_window));
    // The user drags the detail window elsewhere.
    rt::set_window_left(detail_window, start.left + 120);
    // Moved so that a start window taking over the detail window's last place would show: its left
    // edge would be 260 instead of 140.
    rt::set_window_top(detail_window, start.top + 60);
  });
  EXPECT_TRUE(rt::window_visible(catalogue_window));
  EXPECT_EQ(rect_of(catalogue_window), start);
}

TEST(DetailWindow, DisabledWithTheLoadingTitleAndCreationTextsWhileLoading) {
  serve_page("/detail/slow.html", Page{}, 600);
  with_detail_window(
      "/detail/slow.html",
      [] {
        // The title is the sign that the load has begun. The page takes 600 ms, which leaves time
        // for the checks below before it arrives.
        ASSERT_TRUE(test_support::wait_until(
            [] { return rt::window_title(detail_window) == txt::loading_title; }, 5000));
        EXPECT_TRUE(rt::window_disabled(detail_window));
        EXPECT_EQ(preview_counter_label->LabelText(), txt::counter_initial);
        EXPECT_EQ(resource_info_label->LabelText(), txt::resource_info_initial);
        EXPECT_EQ(address_box->EditText(), txt::address_initial);
        EXPECT_EQ(introduction_box->EditText(), txt::introduction_initial);
        EXPECT_TRUE(large_preview->Picture().empty());
        for (auto* thumbnail : preview_thumbnails) EXPECT_FALSE(thumbnail->created());
        // A close request while disabled is refused, not kept for later.
        rt::request_close(detail_window);
        // Waiting for the load to end shows that the refused request does not close the window
        // once it is enabled again.
        ASSERT_TRUE(test_support::wait_until(load_done, 10000));
        EXPECT_TRUE(rt::is_loaded(detail_window));
        EXPECT_EQ(rt::window_title(detail_window), txt::detail_title);
      },
      false);
}

TEST(DetailWindow, ASecondOpeningShowsNoEarlierPictureWhileTheWindowGrows) {
  Page first;
  first.src_links = {serve_picture(61)};
  serve_page("/detail/grow-first.html", first);
  // Without a picture left from the first opening, the second could not show an earlier one and
  // the test would prove nothing.
  with_detail_window("/detail/grow-first.html", [] { ASSERT_FALSE(preview_pictures[0].empty()); });

  // Looked at every few milliseconds from the start of the opening until its created event,
  // whose show animation lets the window grow for 200 ms, has returned.
  bool created_returned = false;
  int looks_while_growing = 0;
  bool picture_seen = false;
  QTimer look;
  look.setInterval(5);
  QObject::connect(&look, &QTimer::timeout, [&] {
    // Looks count only from the large preview's creation to the end of the created event; after
    // that, the load may set pictures of its own.
    if (created_returned || !large_preview->created()) return;
    ++looks_while_growing;
    picture_seen = picture_seen || !large_preview->Picture().empty();
  });
  // Started before the opening so that the first moments of growth are looked at too.
  look.start();
  serve_page("/detail/grow-second.html", Page{});
  with_detail_window(
      "/detail/grow-second.html", [&] { created_returned = true; }, false);
  look.stop();
  // Guards against passing without having looked: 200 ms at 5 ms allows about 40 looks, and more
  // than 5 are enough on a slow machine.
  EXPECT_GT(looks_while_growing, 5);
  EXPECT_FALSE(picture_seen);
}

TEST(DetailWindow, ControlsLieOverTheirPlaceholders) {
  serve_page("/detail/layout.html", Page{});
  with_detail_window("/detail/layout.html", [] {
    struct Case {
      const kit::ExControl* control;
      Rect4 rect;
    } cases[] = {
        {large_preview, {11, 32, 242, 430}},          {previous_preview_button, {267, 288, 56, 24}},
        {next_preview_button, {643, 288, 56, 24}},    {download_button, {625, 586, 72, 32}},
        {preview_counter_label, {11, 462, 240, 48}},  {resource_info_label, {336, 272, 296, 240}},
        {address_box, {8, 586, 608, 32}},             {introduction_box, {259, 32, 440, 232}},
    };
    for (const Case& c : cases) {
      const kit::Rect r = c.control->rect();
      // The parentheses around the rectangle keep the macro from splitting its arguments at the
      // commas inside the braces.
      EXPECT_EQ((Rect4{r.left, r.top, r.width, r.height}), c.rect) << c.rect.left << "," << c.rect.top;
    }
    EXPECT_EQ(previous_preview_button->ButtonText(), txt::form_previous_preview);
    EXPECT_EQ(download_button->ButtonText(), txt::download);
    EXPECT_EQ(previous_preview_button->ButtonTextColour(), 0xDE000000u);
    // The large preview and the resource label stay, every other placeholder is hidden.
    EXPECT_TRUE(rt::control_visible(detail_window, "图片框_预览皮肤"));
    EXPECT_TRUE(rt::control_visible(detail_window, "标签_资源信息"));
    for (const char* name : {"编辑框_下载地址", "标签_当前张数", "按钮_下载", "按钮_下一张",
                             "按钮_上一张", "编辑框_皮肤简介", "图片框_预览图片1", "图片框_预览图片11"})
      EXPECT_FALSE(rt::control_visible(detail_window, name)) << name;
    EXPECT_EQ(rt::control_top(detail_window, "图片框_预览图片11"), 518);  // kept when hidden
  });
}

}  // namespace
