// The detail window's host, its eight kit controls and the thumbnails its load creates, as
// the kit holds them: every setting that shapes their look, a row per control, the expected
// values written out here rather than taken from the program. "Omitted" settings must stay
// omitted, so that the kit's own choice (glow colour, corner radius) applies.

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "resources/pictures.h"
#include "tests/support/kit_tables.h"
#include "tests/support/test_detail_support.h"

namespace {

using namespace detail_test;
using namespace kit_tables;

int window() { return rt::get_window_handle(detail_window); }
rt::Text text(const char* utf8) { return rt::from_utf8(utf8); }

kit::ButtonOptions text_button(kit::Rect r, const char* label) {
  return {.window = window(), .rect = r, .text = text(label), .text_colour = 0xDE000000,
          .font = {.face = "", .size = 12, .style = 0}, .text_effect = kit::TextEffect(3),
          .effect_colour = std::nullopt, .corner_radius = std::nullopt, .visible = true};
}

// What the controls hold from their creation until the load replaces texts and pictures.
void expect_creation_settings() {
  {
    SCOPED_TRACE("host");
    ASSERT_GE(background_index, 1);
    ASSERT_LE(background_index, 6);
    expect_same(detail_host->Settings(),
                {.window = window(),
                 .background_picture = res::builtin_background(background_index),
                 .background_colour = std::nullopt,
                 .title_flags = 0x57,
                 .opacity = 252,
                 .background_mode = 1,
                 .corner_roundness = 0,
                 .animated_states = 1,
                 .resizable = 0,
                 .drag_anywhere = 1,
                 .blur_behind = 1,
                 .nine_grid = {0, 0, 0, 0},
                 .owner = 0});
    expect_same(detail_host->Animations(),
                {.show_kind = kit::Animation(7), .show_duration_ms = 200,
                 .close_kind = kit::Animation(7)});
  }
  {
    SCOPED_TRACE("large preview");
    expect_kind(*large_preview, kit::kPictureBoxType);
    // Which picture it holds is up to the created event and the load, so it is not compared.
    expect_same(large_preview->Options(),
                {.window = window(), .rect = {11, 32, 242, 430},
                 .picture = {}, .draw_mode = kit::DrawMode(3), .border_style = kit::BorderStyle(3),
                 .background_colour = std::nullopt, .animate = false, .visible = true},
                false);
  }
  const struct {
    const kit::ExButton* control;
    kit::ButtonOptions expected;
  } kButtons[] = {
      {previous_preview_button, text_button({267, 288, 56, 24}, "上一张")},
      {next_preview_button, text_button({643, 288, 56, 24}, "下一张")},
      {download_button, text_button({625, 586, 72, 32}, "下载")},
  };
  for (const auto& row : kButtons) {
    SCOPED_TRACE("button " + utf8(row.expected.text));
    expect_kind(*row.control, kit::kTextButton);
    expect_same(row.control->Options(), row.expected);
  }
  const struct {
    const kit::ExLabel* control;
    kit::LabelOptions expected;
  } kLabels[] = {
      {preview_counter_label,
       {.window = window(), .rect = {11, 462, 240, 48},
        .text = text("当前张数：1/10"), .text_colour = 0xDEFFFFFF,
        .font = {.face = "", .size = 32, .style = 0}, .text_effect = kit::TextEffect(3),
        .effect_colour = std::nullopt, .alignment = kit::Alignment(1), .wrapping = 0,
        .border_style = kit::BorderStyle(0),
        .visible = true}},
      {resource_info_label,
       {.window = window(), .rect = {336, 272, 296, 240},
        .text = text("资源信息,正在加载，请稍后.."), .text_colour = 0xF5FFFFFF,
        .font = {.face = "", .size = 16, .style = 0}, .text_effect = kit::TextEffect(3),
        .effect_colour = 0xDF0000FF, .alignment = kit::Alignment(1), .wrapping = 1,
        .border_style = kit::BorderStyle(0),
        .visible = true}},
  };
  for (const auto& row : kLabels) {
    SCOPED_TRACE("label " + utf8(row.expected.text));
    expect_kind(*row.control, kit::kLabelType);
    expect_same(row.control->Options(), row.expected);
  }
  const struct {
    const kit::EditBox* control;
    kit::EditOptions expected;
  } kEdits[] = {
      {address_box,
       {.window = window(), .rect = {8, 586, 608, 32},
        .text = text("下载地址:"), .text_colour = 0xDE000000,
        .font = {.face = "", .size = 12, .style = 1}, .background_colour = 0xA0FFFFFF,
        .multi_line = 0, .input_mode = 0, .mask_char = "", .scroll_bars = std::nullopt,
        .border_style = kit::BorderStyle(3), .visible = true}},
      {introduction_box,
       {.window = window(), .rect = {259, 32, 440, 232},
        .text = text("主题简介:"), .text_colour = 0xDE000000,
        .font = {.face = "", .size = 18, .style = 1}, .background_colour = 0xA0FFFFFF,
        .multi_line = 1, .input_mode = 0, .mask_char = "", .scroll_bars = std::nullopt,
        .border_style = kit::BorderStyle(3), .visible = true}},
  };
  for (const auto& row : kEdits) {
    SCOPED_TRACE("edit box " + utf8(row.expected.text));
    expect_kind(*row.control, kit::kEditType);
    expect_same(row.control->Options(), row.expected);
  }
}

// Pictures 1, 2 and 6 to 8: thumbnails 1 to 8 exist, 3 to 5 without a picture.
TEST(DetailControlsTable, HostControlsAndThumbnailsHoldTheirSettings) {
  program_store();
  const std::set<int> kServed = {1, 2, 6, 7, 8};
  Page page;
  page.src_links = {serve_picture(1), serve_picture(2)};
  page.data_src_links = {serve_picture(6), serve_picture(7), serve_picture(8)};
  // The slow page keeps the load before its first change while the creation settings are read.
  serve_page("/detail/table.html", page, 1000);
  with_detail_window(
      "/detail/table.html",
      [&] {
        for (const auto* thumbnail : preview_thumbnails) ASSERT_FALSE(thumbnail->created());
        expect_creation_settings();
        ASSERT_TRUE(test_support::wait_until(load_done, 10000));

        const int kLefts[kPreviewSlots] = {11, 67, 131, 195, 259, 323, 387, 451, 515, 579, 643};
        for (int k = 1; k <= kPreviewSlots; ++k) {
          SCOPED_TRACE(testing::Message() << "thumbnail " << k);
          const kit::ExPictureBox& thumbnail = *preview_thumbnails[k - 1];
          if (k > 8) {
            EXPECT_EQ(thumbnail.TypeCode(), kit::kNone);
            continue;
          }
          expect_kind(thumbnail, kit::kPictureBoxType);
          expect_same(thumbnail.Options(),
                      {.window = window(), .rect = {kLefts[k - 1], 518, 50, 60},
                       .picture = kServed.count(k) ? picture_bytes(k) : "",
                       .draw_mode = kit::DrawMode(1), .border_style = kit::BorderStyle(0),
                       .background_colour = std::nullopt,
                       .animate = false, .visible = true});
        }

        // The resource label at the bottom, the preview buttons on top (next topmost), then
        // the thumbnails, created by the load afterwards.
        std::vector<int> order;
        for (const kit::ExControl* control : std::initializer_list<const kit::ExControl*>{
                 resource_info_label, large_preview, download_button, preview_counter_label,
                 address_box, introduction_box, previous_preview_button, next_preview_button})
          order.push_back(control->Identity());
        for (int k = 1; k <= 8; ++k) order.push_back(preview_thumbnails[k - 1]->Identity());
        EXPECT_EQ(detail_host->StackingOrder(), order);
      },
      false);
}

}  // namespace
