// The start window right after start-up: its size, texts and controls, hit-testing of the
// cards, and the sheet buttons before any listing has been loaded.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "detail/detail.h"
#include "resources/pictures.h"
#include "tests/support/catalogue_support.h"

using namespace catalogue_test;

namespace {

// The tests share one running program and nothing resets it between them, so they depend on
// running in the order written, which is the order gtest uses unless told to shuffle. The first
// needs an untouched window. The sheet-button test needs sheet 1 with no row selected, and its
// clicks bring the counter back to sheet 1.
class CatalogueStartup : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, so tests that read the window's globals without
  // calling program_store() themselves still come after it.
  static void SetUpTestSuite() { program_store(); }
};

// Runs first: nothing may have touched the window yet.
TEST_F(CatalogueStartup, StartsWithCreationTextsAndLoadsNothing) {
  auto& store = program_store();
  EXPECT_TRUE(rt::window_visible(catalogue_window));
  EXPECT_EQ(rt::window_width(catalogue_window), 709);
  EXPECT_EQ(rt::window_height(catalogue_window), 627);
  EXPECT_EQ(rt::window_title(catalogue_window), txt::catalogue_title);
  // No thread was started, so no request can still be on its way.
  EXPECT_EQ(rt::running_thread_count(), 0);
  EXPECT_EQ(store.request_count(), 0u);
  EXPECT_EQ(store_base_url, store.base_url());

  // Cards count from 1, so index 0 of the card arrays is never read here.
  for (int card = 1; card <= 5; ++card) {
    SCOPED_TRACE(card);
    EXPECT_TRUE(card_pictures[card]->Picture().empty());
    EXPECT_EQ(card_captions[card]->ButtonText(), txt::caption_initial);
  }
  EXPECT_EQ(sheet_label->LabelText(), txt::sheet_label_initial);
  EXPECT_EQ(page_label->LabelText(), txt::page_label_initial);
  EXPECT_EQ(page_box->EditText(), txt::page_box_initial);
  EXPECT_EQ(current_page, 1);
  EXPECT_EQ(current_sheet, 1);
  // 2 is the forward direction and 1 the backward one, as the sheet-button steps further down
  // show; forward is the value before any click.
  EXPECT_EQ(int(sheet_direction.load()), 2);
  // -1 means that no row is selected. The sheet-button test starts from this value: its first step
  // forward goes from -1 to row 0.
  EXPECT_EQ(rt::current_selection(catalogue_table), -1);

  // These two are ASSERTs because the index is passed to builtin_background() below; an index
  // outside 1 to 6 ends the test first.
  ASSERT_GE(background_index, 1);
  ASSERT_LE(background_index, 6);
  // Checked separately, because two empty pictures would also pass the comparison that follows.
  EXPECT_FALSE(background_picture.empty());
  EXPECT_EQ(background_picture, res::builtin_background(background_index));

  for (const auto& control : catalogue_window.controls) {
    SCOPED_TRACE(control.name);
    // The table is the one kind expected to be visible. The other controls stay hidden and serve
    // as placeholders whose position and size the kit controls take over.
    const bool is_table = control.kind == rt::ControlKind::Table;
    EXPECT_EQ(rt::control_visible(catalogue_window, control.name), is_table);
  }
  // The table counts as visible but lies out of sight: its left edge at 752 is 43 pixels beyond
  // the window's width of 709.
  EXPECT_EQ(rt::control_left(catalogue_window, "超级列表框1"), 752);

  // The detail window's kit objects exist from start-up on, none of them on screen yet.
  ASSERT_NE(detail_host, nullptr);
  std::vector<const kit::ExControl*> detail_controls = {
      large_preview,        previous_preview_button, next_preview_button, download_button,
      preview_counter_label, resource_info_label,    address_box,         introduction_box};
  // The thumbnails are added by the array's own bounds, so a change in their number needs no
  // change here.
  detail_controls.insert(detail_controls.end(), std::begin(preview_thumbnails),
                         std::end(preview_thumbnails));
  for (const kit::ExControl* control : detail_controls) {
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->created());
  }

  // Optional: with the variable set, a picture of the start window goes into that directory, which
  // must already exist. No check depends on it.
  if (const char* dir = std::getenv("CATALOGUE_GRAB_DIR"))
    test_support::grab_window(catalogue_window).save(QString(dir) + "/catalogue_start.png");
}

TEST_F(CatalogueStartup, KitControlsLieOverTheirPlaceholders) {
  // Each kit control is paired with the name of its hidden placeholder. The expected rectangle is
  // read from the placeholder, so a layout change needs no new numbers here.
  const struct {
    const kit::ExControl* control;
    const char* placeholder;
  } kCases[] = {
      {card_pictures[1], "图片框1"},     {card_pictures[2], "图片框2"},
      {card_pictures[3], "图片框3"},     {card_pictures[4], "图片框4"},
      {card_pictures[5], "图片框5"},     {card_captions[1], "按钮1"},
      {card_captions[2], "按钮2"},       {card_captions[3], "按钮3"},
      {card_captions[4], "按钮4"},       {card_captions[5], "按钮5"},
      {previous_page_button, "按钮_上一页"}, {next_page_button, "按钮_下一页"},
      {previous_sheet_button, "按钮_上一张"}, {next_sheet_button, "按钮_下一张"},
      {jump_button, "按钮_跳转"},        {sheet_label, "标签_当前张数"},
      {page_label, "标签_当前页码"},     {newest_listing_label, "标签_新品推荐"},
      {popular_listing_label, "标签_热门排行"}, {front_listing_label, "标签_首页"},
      {front_listing_button, "图形按钮_首页"}, {popular_listing_button, "图形按钮_热门排行"},
      {newest_listing_button, "图形按钮_新品推荐"}, {page_box, "编辑框_当前页码"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.placeholder);
    // A control that was not created ends the test here, before its rectangle is read.
    ASSERT_TRUE(c.control->created());
    const kit::Rect r = c.control->rect();
    EXPECT_EQ(r.left, rt::control_left(catalogue_window, c.placeholder));
    EXPECT_EQ(r.top, rt::control_top(catalogue_window, c.placeholder));
    EXPECT_EQ(r.width, rt::control_width(catalogue_window, c.placeholder));
    EXPECT_EQ(r.height, rt::control_height(catalogue_window, c.placeholder));
  }
  for (int card = 1; card <= 5; ++card) {
    EXPECT_EQ(card_captions[card]->ButtonTextColour(), 0xDEFFFFFFu);
    EXPECT_EQ(card_captions[card]->ButtonEffectColour(), 0xDF000000u);
    EXPECT_EQ(card_captions[card]->ButtonFontStyle(), 0);
  }
  for (const kit::ExButton* button : {previous_page_button, next_page_button,
                                      previous_sheet_button, next_sheet_button, jump_button})
    EXPECT_EQ(button->ButtonTextColour(), 0xDE000000u);
  EXPECT_EQ(jump_button->ButtonText(), txt::jump);
  EXPECT_EQ(newest_listing_label->LabelText(), txt::newest_label);
}

// The click handler has no parameter for a context, so record_click leaves its result in a
// variable at file level.
struct Click {
  int id = 0, type = -1;
};
Click last_click;
void record_click(int, int id, int, int, int type) { last_click = {id, type}; }

// The captions are created after the pictures, so they take the clicks on the pictures'
// lowest 32 pixels; the rest of a picture takes its own.
TEST_F(CatalogueStartup, CaptionTakesClicksOnTheLowestPixelsOfItsPicture) {
  // While this handler is in place, clicks are recorded and do not reach catalogue_click_adapter,
  // so the sheet and page stay as they were for the tests that follow.
  catalogue_host->SetClickHandler(record_click);
  for (int card = 1; card <= 5; ++card) {
    const kit::Rect pic = card_pictures[card]->rect();
    // The middle two rows sit on either side of the border. For a picture with top 0 and height
    // 200, y 167 still belongs to the picture and y 168 is the caption's first row.
    const struct {
      int y;
      const kit::ExControl* expected;
      int type;
    } kCases[] = {
        {pic.top + 5, card_pictures[card], kit::kPictureBoxType},
        {pic.top + pic.height - 33, card_pictures[card], kit::kPictureBoxType},
        {pic.top + pic.height - 32, card_captions[card], kit::kTextButton},
        {pic.top + pic.height - 2, card_captions[card], kit::kTextButton},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(testing::Message() << "card " << card << " y " << c.y);
      // Reset before each click, so that a click nobody receives cannot pass on the previous
      // click's result.
      last_click = {};
      test_support::click_at(catalogue_window, QPoint(pic.left + pic.width / 2, c.y));
      EXPECT_EQ(last_click.id, c.expected->Identity());
      EXPECT_EQ(last_click.type, c.type);
    }
  }
  // Later tests need the real routine back. The checks above are EXPECTs, so a failed one still
  // lets the test reach this line.
  catalogue_host->SetClickHandler(catalogue_click_adapter);
}

TEST_F(CatalogueStartup, SheetButtonsBeforeAnyLoadStepTheCounterAndShowEmptyCards) {
  auto& store = program_store();
  const rt::Text empty_caption = caption_of("", "");
  // The steps build on each other; cursor is the last row read. Going forward, reading continues
  // below the cursor: -1 to 4, then 4 to 9. Going backward, it restarts at the sheet's own first
  // row, (sheet - 1) * 5. As no load has placed the cursor, sheet 2 therefore ends at row 4 when
  // reached forward but at row 9 when reached backward.
  const struct {
    const kit::ExButton* button;
    int sheet, direction, cursor;
  } kSteps[] = {
      {next_sheet_button, 2, 2, 4},      // -1 moves to row 0, then over the five cards
      {next_sheet_button, 3, 2, 9},
      {previous_sheet_button, 2, 1, 9},  // backward to sheet 2 starts at row 5
      {previous_sheet_button, 1, 1, 4},
      {previous_sheet_button, 1, 1, 4},  // stays on sheet 1, from row 0
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.sheet);
    click(*step.button);
    EXPECT_EQ(current_sheet, step.sheet);
    EXPECT_EQ(int(sheet_direction.load()), step.direction);
    EXPECT_EQ(sheet_label->LabelText(), sheet_counter(step.sheet));
    EXPECT_EQ(rt::current_selection(catalogue_table), step.cursor);
    for (int card = 1; card <= 5; ++card) {
      EXPECT_EQ(card_captions[card]->ButtonText(), empty_caption);
      EXPECT_TRUE(card_pictures[card]->Picture().empty());
    }
  }
  EXPECT_EQ(current_page, 1);
  EXPECT_EQ(page_box->EditText(), txt::page_box_initial);
  // Stepping over rows without content must not ask the store for anything.
  EXPECT_EQ(store.request_count(), 0u);
}

// Labels, the page box and the background run no branch.
TEST_F(CatalogueStartup, ClicksOutsideTheButtonsChangeNothing) {
  auto& store = program_store();
  // Compared with the values found on entry, not with fixed ones, so the test holds whatever sheet
  // and row the earlier tests left.
  const int sheet = current_sheet, cursor = rt::current_selection(catalogue_table);
  const rt::Text label = sheet_label->LabelText();
  const kit::ExControl* const kInert[] = {sheet_label, page_label, newest_listing_label, page_box};
  for (const kit::ExControl* control : kInert) click(*control);
  test_support::click_at(catalogue_window, QPoint(600, 250 + 200));  // background between the columns
  EXPECT_EQ(current_sheet, sheet);
  EXPECT_EQ(rt::current_selection(catalogue_table), cursor);
  EXPECT_EQ(sheet_label->LabelText(), label);
  EXPECT_EQ(rt::running_thread_count(), 0);
  EXPECT_EQ(store.request_count(), 0u);
}

}  // namespace
