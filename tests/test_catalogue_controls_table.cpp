// The start window's host and its 24 kit controls as the kit holds them right after start-up:
// every setting that shapes their look, a row per control, the expected values written out
// here rather than taken from the program. "Omitted" settings must stay omitted, so
// that the kit's own choice (glow colour, corner radius) applies.

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <vector>

#include "resources/pictures.h"
#include "tests/support/catalogue_support.h"
#include "tests/support/kit_tables.h"

using namespace catalogue_test;
using namespace kit_tables;

namespace {

// Reads the settings back from the host and from each group of controls, compares them with the
// tables, and finally compares the stacking order. The builder functions fill in what a group has
// in common, so that a row gives only what differs. The test calls program_store() before anything
// else, because the tables copy the control pointers and ask for the window handle as they are
// built. For that reason the tables are locals of the test and the handle is fetched by a function
// instead of being a constant.
int window() { return rt::get_window_handle(catalogue_window); }
rt::Text text(const char* utf8) { return rt::from_utf8(utf8); }

const kit::Font kDefaultFont = {.face = "", .size = 12, .style = 0};
const kit::Font kBoldFont = {.face = "", .size = 12, .style = 1};

// All five boxes share one size and style; only the position varies. The background colour is
// expected to be omitted, which is different from expecting a transparent one.
kit::PictureBoxOptions card_picture(int left, int top) {
  return {.window = window(), .rect = {left, top, 224, 288},
          .picture = {}, .draw_mode = kit::DrawMode(1), .border_style = kit::BorderStyle(3),
          .background_colour = std::nullopt, .animate = false, .visible = true};
}

// As wide as its picture and laid over the picture's bottom 32 pixels: a picture at top 34 ends at
// 34 + 288 = 322, and so does its caption at 290 + 32. In the second row both end at 618. Moving a
// picture therefore means moving its caption too.
kit::ButtonOptions card_caption(int left, int top) {
  return {.window = window(), .rect = {left, top, 224, 32},
          .text = text("是否免费 + 皮肤名称"), .text_colour = 0xDEFFFFFF, .font = kDefaultFont,
          .text_effect = kit::TextEffect(3), .effect_colour = 0xDF000000, .corner_radius = 7,
          .visible = true};
}

// Uses the captions' alpha, DE, but with black text instead of white. Glow and corner radius are
// expected as omitted, whereas the captions state both.
kit::ButtonOptions command_button(kit::Rect r, const char* label) {
  return {.window = window(), .rect = r, .text = text(label), .text_colour = 0xDE000000,
          .font = kDefaultFont, .text_effect = kit::TextEffect(3), .effect_colour = std::nullopt,
          .corner_radius = std::nullopt, .visible = true};
}

// The glow is optional so that a row can demand an omitted one, as the page label does, while the
// others name a colour.
kit::LabelOptions label(kit::Rect r, const char* caption, kit::Font font,
                        std::optional<kit::Argb> glow, int alignment) {
  return {.window = window(), .rect = r, .text = text(caption), .text_colour = 0xDEFFFFFF,
          .font = font, .text_effect = kit::TextEffect(3), .effect_colour = glow,
          .alignment = kit::Alignment(alignment), .wrapping = 0,
          .border_style = kit::BorderStyle(0), .visible = true};
}

// Needs the window as start-up leaves it: the captions, counters and page box are expected to hold
// their initial texts, such as 99. Clicking a listing, page or sheet button replaces some of them,
// so such a click must not come earlier in the same process.
TEST(CatalogueControlsTable, HostAndEveryControlHoldTheirSettings) {
  program_store();
  {
    SCOPED_TRACE("host");
    // The index is not fixed, so only its range is checked, and the expected picture is then
    // looked up with the same index. These are assertions that end the test, so that an index out
    // of range never reaches the lookup.
    ASSERT_GE(background_index, 1);
    ASSERT_LE(background_index, 6);
    expect_same(catalogue_host->Settings(),
                {.window = window(),
                 .background_picture = res::builtin_background(background_index),
                 .background_colour = std::nullopt,
                 .title_flags = 0x57,
                 .opacity = 252,
                 .background_mode = 1,
                 .corner_roundness = 7,
                 .animated_states = 1,
                 .resizable = 0,
                 .drag_anywhere = 1,
                 .blur_behind = 1,
                 .nine_grid = {0, 0, 0, 0},
                 .owner = 0});
    // The animations are held apart from the settings and need a comparison of their own.
    expect_same(catalogue_host->Animations(),
                {.show_kind = kit::Animation(7), .show_duration_ms = 200,
                 .close_kind = kit::Animation(2)});
  }

  // Cards count from 1. The columns start 232 apart (224 wide plus a gap of 8) and the rows 296
  // apart (288 plus 8). The sixth place, at 475,330, has no card; the buttons, labels and page box
  // fill that area.
  const struct {
    const kit::ExPictureBox* control;
    kit::PictureBoxOptions expected;
  } kPictures[] = {
      {card_pictures[1], card_picture(11, 34)},  {card_pictures[2], card_picture(243, 34)},
      {card_pictures[3], card_picture(475, 34)}, {card_pictures[4], card_picture(11, 330)},
      {card_pictures[5], card_picture(243, 330)},
  };
  for (const auto& row : kPictures) {
    // A picture box has no text to name it, so its position identifies a failing row.
    SCOPED_TRACE(testing::Message() << "picture box at " << row.expected.rect.left << ","
                                    << row.expected.rect.top);
    expect_kind(*row.control, kit::kPictureBoxType);
    expect_same(row.control->Options(), row.expected);
  }

  const struct {
    const kit::ExButton* control;
    kit::ButtonOptions expected;
  } kButtons[] = {
      {card_captions[1], card_caption(11, 290)},
      {card_captions[2], card_caption(243, 290)},
      {card_captions[3], card_caption(475, 290)},
      {card_captions[4], card_caption(11, 586)},
      {card_captions[5], card_caption(243, 586)},
      {previous_page_button, command_button({491, 586, 72, 30}, "上一页")},
      {next_page_button, command_button({611, 586, 72, 30}, "下一页")},
      {previous_sheet_button, command_button({483, 464, 64, 32}, "上一张")},
      {next_sheet_button, command_button({627, 464, 72, 32}, "下一张")},
      {jump_button, command_button({611, 539, 72, 32}, "跳转")},
  };
  for (const auto& row : kButtons) {
    // The five captions share one text, so the position is needed as well to tell them apart.
    SCOPED_TRACE(testing::Message() << "button " << utf8(row.expected.text) << " at "
                                    << row.expected.rect.left << "," << row.expected.rect.top);
    expect_kind(*row.control, kit::kTextButton);
    expect_same(row.control->Options(), row.expected);
  }

  // The three listing labels share a faint red glow, alpha 0x32 or 50 of 255, and the bold font.
  // The page label is the only one with alignment 0 and without a glow.
  const struct {
    const kit::ExLabel* control;
    kit::LabelOptions expected;
  } kLabels[] = {
      {sheet_label, label({488, 502, 144, 32}, "当前张数：99", kDefaultFont, 0xDE00FF00, 1)},
      {page_label, label({491, 542, 56, 24}, "当前页码：99", kDefaultFont, std::nullopt, 0)},
      {newest_listing_label, label({475, 408, 80, 24}, "新品推荐：", kBoldFont, 0x32FF0000, 1)},
      {popular_listing_label, label({563, 408, 80, 24}, "热门排行：", kBoldFont, 0x32FF0000, 1)},
      {front_listing_label, label({651, 408, 48, 24}, "首页：", kBoldFont, 0x32FF0000, 1)},
  };
  for (const auto& row : kLabels) {
    SCOPED_TRACE("label " + utf8(row.expected.text));
    expect_kind(*row.control, kit::kLabelType);
    expect_same(row.control->Options(), row.expected);
  }

  // Each button ends at 400, as 328 + 72 and 352 + 48, and its label starts 8 below with the same
  // left edge and width. Picture 6 is used twice: pressed for the popular button and normal for
  // the newest one.
  const struct {
    const kit::ExPictureButton* control;
    kit::Rect rect;
    int normal, hover, pressed;  // built-in button pictures
  } kPictureButtons[] = {
      {front_listing_button, {651, 352, 48, 48}, 1, 2, 3},
      {popular_listing_button, {563, 328, 80, 72}, 4, 5, 6},
      {newest_listing_button, {475, 328, 80, 72}, 6, 7, 8},
  };
  for (const auto& row : kPictureButtons) {
    SCOPED_TRACE(testing::Message() << "picture button at " << row.rect.left << ","
                                    << row.rect.top);
    expect_kind(*row.control, kit::kPictureButtonType);
    const kit::Rect r = row.control->rect();
    EXPECT_EQ(r.left, row.rect.left);
    EXPECT_EQ(r.top, row.rect.top);
    EXPECT_EQ(r.width, row.rect.width);
    EXPECT_EQ(r.height, row.rect.height);
    const kit::PictureButtonPictures p = row.control->Pictures();
    // The mode is the same for all three buttons, so it is not a column of the table.
    EXPECT_EQ(p.picture_mode, 1);
    // The picture bytes themselves are compared, and the last argument names the state that
    // differs.
    expect_bytes(p.normal, res::builtin_button_picture(row.normal), "normal picture");
    expect_bytes(p.hover, res::builtin_button_picture(row.hover), "hover picture");
    expect_bytes(p.pressed, res::builtin_button_picture(row.pressed), "pressed picture");
  }

  {
    SCOPED_TRACE("page box");
    expect_kind(*page_box, kit::kEditType);
    // Scroll bars must be omitted here, not merely switched off, while multi_line and input_mode
    // are expected as explicit zeros.
    expect_same(page_box->Options(),
                {.window = window(), .rect = {563, 544, 24, 24},
                 .text = text("99"), .text_colour = 0xE6000000, .font = kDefaultFont,
                 .background_colour = 0xA0FFFFFF, .multi_line = 0, .input_mode = 0,
                 .mask_char = "", .scroll_bars = std::nullopt,
                 .border_style = kit::BorderStyle(3),
                 .visible = true});
  }

  // Creation order is drawing order: the captions lie over their pictures.
  std::vector<int> creation_order;
  // The element type is spelled out because the list mixes pointers to different control classes,
  // from which no common type could be deduced. The order of the entries is itself the
  // expectation: the listing labels run newest, popular, front, but their buttons front, popular,
  // newest, so tidying the list would break the test.
  for (const kit::ExControl* control : std::initializer_list<const kit::ExControl*>{
           card_pictures[1], card_pictures[2], card_pictures[3], card_pictures[4],
           card_pictures[5], card_captions[1], card_captions[2], card_captions[3],
           card_captions[4], card_captions[5], previous_page_button, next_page_button,
           previous_sheet_button, next_sheet_button, jump_button, sheet_label, page_label,
           newest_listing_label, popular_listing_label, front_listing_label,
           front_listing_button, popular_listing_button, newest_listing_button, page_box})
    creation_order.push_back(control->Identity());
  // Whole lists are compared, so a control that is missing, added or moved fails here, even if its
  // own settings are right.
  EXPECT_EQ(catalogue_host->StackingOrder(), creation_order);
}

}  // namespace
