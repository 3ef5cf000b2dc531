/*
 * Checks settings records field by field, the actual record first and the expected one second. The
 * expect_same overloads are picked by record type; those for controls start with expect_place for
 * the fields they share, and use expect_font where there is text. Values pass through hex, utf8 or
 * int first so that a failure prints readably. The checks are EXPECT ones, so one run reports
 * every setting that differs. A field added to a record goes uncompared until it gets a line here.
 */
#pragma once
// Comparing what a kit host or control holds, read back from the kit, with an expected record
// written out in full by the test: one check per setting, colours shown in hex and texts in
// UTF-8, so that a failure names the setting.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "kit/kit.h"

namespace kit_tables {

// Pads to eight digits, so 0xFF gives "0x000000FF": ten characters and the terminator, which fit
// the buffer.
inline std::string hex(kit::Argb colour) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", unsigned(colour));
  return text;
}
// An omitted colour is its own value: "omitted" equals no hex text, so leaving a colour out
// differs from setting it to 0.
inline std::string hex(const std::optional<kit::Argb>& colour) {
  return colour ? hex(*colour) : "omitted";
}
inline std::string utf8(const kit::Text& text) { return rt::to_utf8(text); }

// Pictures are compared as the bytes handed to the kit; a failure gives only the sizes.
inline void expect_bytes(const kit::Bytes& actual, const kit::Bytes& expected, const char* what) {
  // The bytes are compared before gtest sees them, as EXPECT_EQ would print both pictures. Two
  // different pictures of equal length therefore fail with the same size twice.
  EXPECT_TRUE(actual == expected) << what << ": " << actual.size() << " bytes, expected "
                                  << expected.size();
}

// Takes any options record that has window, rect and visible. The rectangle is compared by its
// parts, so a failure tells a moved control from a resized one.
template <typename Options>
void expect_place(const Options& a, const Options& e) {
  EXPECT_EQ(a.window, e.window);
  EXPECT_EQ(a.rect.left, e.rect.left);
  EXPECT_EQ(a.rect.top, e.rect.top);
  EXPECT_EQ(a.rect.width, e.rect.width);
  EXPECT_EQ(a.rect.height, e.rect.height);
  // This is the recorded option; expect_kind asks the control itself whether it is visible.
  EXPECT_EQ(a.visible, e.visible);
}

inline void expect_font(const kit::Font& a, const kit::Font& e) {
  EXPECT_EQ(utf8(a.face), utf8(e.face));
  EXPECT_EQ(a.size, e.size);
  EXPECT_EQ(a.style, e.style);
}

inline void expect_same(const kit::HostSettings& a, const kit::HostSettings& e) {
  EXPECT_EQ(a.window, e.window);
  expect_bytes(a.background_picture, e.background_picture, "background picture");
  EXPECT_EQ(hex(a.background_colour), hex(e.background_colour));
  // Flags rather than a colour, but hex makes the differing bits easy to find.
  EXPECT_EQ(hex(a.title_flags), hex(e.title_flags));
  EXPECT_EQ(a.opacity, e.opacity);
  EXPECT_EQ(a.background_mode, e.background_mode);
  EXPECT_EQ(a.corner_roundness, e.corner_roundness);
  EXPECT_EQ(a.animated_states, e.animated_states);
  EXPECT_EQ(a.resizable, e.resizable);
  EXPECT_EQ(a.drag_anywhere, e.drag_anywhere);
  EXPECT_EQ(a.blur_behind, e.blur_behind);
  EXPECT_EQ(a.nine_grid.left, e.nine_grid.left);
  EXPECT_EQ(a.nine_grid.top, e.nine_grid.top);
  EXPECT_EQ(a.nine_grid.right, e.nine_grid.right);
  EXPECT_EQ(a.nine_grid.bottom, e.nine_grid.bottom);
  EXPECT_EQ(a.owner, e.owner);
}

// The kinds are compared as int so that a failure prints plain numbers.
inline void expect_same(const kit::HostAnimations& a, const kit::HostAnimations& e) {
  EXPECT_EQ(int(a.show_kind), int(e.show_kind));
  EXPECT_EQ(a.show_duration_ms, e.show_duration_ms);
  EXPECT_EQ(int(a.close_kind), int(e.close_kind));
}

// A control as every row expects it: created, of its type, visible and enabled.
inline void expect_kind(const kit::ExControl& control, int type_code) {
  EXPECT_EQ(control.TypeCode(), type_code);
  EXPECT_TRUE(control.Visible());
  EXPECT_TRUE(control.Enabled());
}

// `with_picture` false leaves the picture out of the comparison.
inline void expect_same(const kit::PictureBoxOptions& a, const kit::PictureBoxOptions& e,
                        bool with_picture = true) {
  // When with_picture is false, neither picture is read, so the expected record may leave its own
  // unset.
  expect_place(a, e);
  if (with_picture) expect_bytes(a.picture, e.picture, "picture");
  EXPECT_EQ(int(a.draw_mode), int(e.draw_mode));
  EXPECT_EQ(int(a.border_style), int(e.border_style));
  EXPECT_EQ(hex(a.background_colour), hex(e.background_colour));
  EXPECT_EQ(a.animate, e.animate);
}

inline void expect_same(const kit::ButtonOptions& a, const kit::ButtonOptions& e) {
  expect_place(a, e);
  EXPECT_EQ(utf8(a.text), utf8(e.text));
  EXPECT_EQ(hex(a.text_colour), hex(e.text_colour));
  expect_font(a.font, e.font);
  EXPECT_EQ(int(a.text_effect), int(e.text_effect));
  EXPECT_EQ(hex(a.effect_colour), hex(e.effect_colour));
  EXPECT_EQ(a.corner_radius, e.corner_radius);
}

inline void expect_same(const kit::LabelOptions& a, const kit::LabelOptions& e) {
  expect_place(a, e);
  EXPECT_EQ(utf8(a.text), utf8(e.text));
  EXPECT_EQ(hex(a.text_colour), hex(e.text_colour));
  expect_font(a.font, e.font);
  EXPECT_EQ(int(a.text_effect), int(e.text_effect));
  EXPECT_EQ(hex(a.effect_colour), hex(e.effect_colour));
  EXPECT_EQ(int(a.alignment), int(e.alignment));
  EXPECT_EQ(a.wrapping, e.wrapping);
  EXPECT_EQ(int(a.border_style), int(e.border_style));
}

inline void expect_same(const kit::EditOptions& a, const kit::EditOptions& e) {
  expect_place(a, e);
  EXPECT_EQ(utf8(a.text), utf8(e.text));
  EXPECT_EQ(hex(a.text_colour), hex(e.text_colour));
  expect_font(a.font, e.font);
  EXPECT_EQ(hex(a.background_colour), hex(e.background_colour));
  EXPECT_EQ(a.multi_line, e.multi_line);
  EXPECT_EQ(a.input_mode, e.input_mode);
  // The mask is compared as a whole text, so one of several bytes is covered too.
  EXPECT_EQ(utf8(a.mask_char), utf8(e.mask_char));
  EXPECT_EQ(a.scroll_bars, e.scroll_bars);
  EXPECT_EQ(int(a.border_style), int(e.border_style));
}

}  // namespace kit_tables
