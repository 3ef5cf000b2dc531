// The detail window's kit host and its eight controls over the form's placeholders.

#include "detail/detail.h"
#include "kit/kit.h"
#include "resources/texts.h"
#include "runtime/window.h"
#include "shared/globals.h"
#include "shared/placeholders.h"

namespace {

using kit::Alignment;
using kit::BorderStyle;
using kit::TextEffect;
using kit::ZPosition;

// Read at the moment of the call, so that moving a placeholder in the form moves its control.
kit::Rect placeholder(const char* name) { return placeholder_rect(detail_window, name); }

// Shared by the three text buttons, which differ only in placeholder and caption. The button
// object already exists; this creates its control on the current window, so `detail_hwnd` must be
// set first.
void create_text_button(kit::ExButton& button, const char* placeholder_name,
                        const rt::Text& text) {
  kit::ButtonOptions options;
  options.text_colour = kit::ToArgb(0, 0xDE);
  options.window = detail_hwnd;
  options.rect = placeholder(placeholder_name);
  options.text = text;
  options.text_effect = TextEffect::kGlow;
  button.CreateButton(options);
}

// Runs at each opening, because the host object outlives the window and has to be attached to the
// new one.
void attach_detail_host() {
  kit::HostSettings host;
  host.window = detail_hwnd;
  host.background_picture = background_picture;
  host.title_flags = kit::kTitleIcon | kit::kTitleText | kit::kTitleClose |
                     kit::kTitleExtraButton | kit::kTitleMinimise;
  host.opacity = 252;
  host.background_mode = 1;
  host.corner_roundness = 0;
  host.animated_states = true;
  // The controls take their rectangles from the placeholders once, when they are created.
  host.resizable = false;
  host.drag_anywhere = true;
  host.blur_behind = true;
  detail_host->Attach(host);
}

void create_large_preview() {
  kit::PictureBoxOptions options;
  options.window = detail_hwnd;
  options.rect = placeholder("图片框_预览皮肤");
  // Created without a picture: preview 1 still holds the previous theme's, which would show
  // while the window grows in.
  options.draw_mode = kit::DrawMode::kNatural;
  options.border_style = BorderStyle::kFrame;
  large_preview->CreatePictureBox(options);
}

void create_counter_label() {
  kit::LabelOptions options;
  options.text_colour = kit::ToArgb(0xFFFFFF, 0xDE);
  options.window = detail_hwnd;
  options.rect = placeholder("标签_当前张数");
  // Only a starting text; the real count is worded by preview_counter_text.
  options.text = txt::counter_initial;
  options.font.size = 32;
  options.text_effect = TextEffect::kGlow;
  options.alignment = Alignment::kCentred;
  preview_counter_label->CreateLabel(options);
}

void create_resource_info_label() {
  kit::LabelOptions options;
  options.text_colour = kit::ToArgb(0xFFFFFF, 0xF5);
  options.effect_colour = kit::ToArgb(0xFF0000, 0xDF);
  options.window = detail_hwnd;
  options.rect = placeholder("标签_资源信息");
  options.text = txt::resource_info_initial;
  options.font.size = 16;
  options.text_effect = TextEffect::kGlow;
  // Wrapped so that a text longer than the label's width continues on further lines.
  options.wrapping = true;
  options.alignment = Alignment::kCentred;
  resource_info_label->CreateLabel(options);
}

// More than a display: hand_to_download_manager reads the text back from this box, so what stands
// here is what gets copied and downloaded.
void create_address_box() {
  kit::EditOptions options;
  options.text_colour = kit::ToArgb(0, 0xDE);
  options.window = detail_hwnd;
  options.rect = placeholder("编辑框_下载地址");
  options.text = txt::address_initial;
  options.font.style = 1;
  options.border_style = BorderStyle::kFrame;
  address_box->CreateEdit(options);
}

void create_introduction_box() {
  kit::EditOptions options;
  options.text_colour = kit::ToArgb(0, 0xDE);
  options.window = detail_hwnd;
  options.rect = placeholder("编辑框_皮肤简介");
  options.text = txt::introduction_initial;
  options.font.size = 18;
  options.font.style = 1;
  // Unlike the address box, this one has to hold several lines of text.
  options.multi_line = true;
  options.border_style = BorderStyle::kFrame;
  introduction_box->CreateEdit(options);
}

}  // namespace

// The placeholders are hidden but remain in the form, where their rectangles are looked up by
// name. A name changed in the form must be changed here and in the function that creates its
// control.
void hide_detail_placeholders() {
  static const char* const kPlaceholders[] = {
      "编辑框_下载地址", "标签_当前张数", "按钮_下载",
      "按钮_下一张",     "按钮_上一张",   "编辑框_皮肤简介",
  };
  hide_placeholders(detail_window, kPlaceholders);
  // The thumbnails' names come from the shared list in the header, so they are not repeated above.
  hide_placeholders(detail_window, kThumbnailPlaceholders);
}

void build_detail_controls() {
  // Must come first: the host and all the controls take their window from this variable, which
  // otherwise still holds the handle of an earlier opening.
  detail_hwnd = rt::get_window_handle(detail_window);
  // The host is attached before the controls are created on the same window.
  attach_detail_host();
  create_large_preview();
  create_text_button(*previous_preview_button, "按钮_上一张", txt::form_previous_preview);
  create_text_button(*next_preview_button, "按钮_下一张", txt::form_next_preview);
  create_text_button(*download_button, "按钮_下载", txt::download);
  create_counter_label();
  create_resource_info_label();
  create_address_box();
  create_introduction_box();

  // Sent behind the other controls, so that it covers none of them where they overlap.
  resource_info_label->ZOrder(ZPosition::kBottom);
  // Both handlers are set before the window is shown, so the first click or hover already finds
  // them.
  detail_host->SetClickHandler(detail_click_adapter);
  detail_host->SetHoverHandler(detail_hover_adapter);
  // Shown only once all eight controls exist, so the window does not appear half built.
  detail_host->ShowAnimated(kit::Animation::kZoom);
  detail_host->SetCloseAnimation(kit::Animation::kZoom);
  // Raised last, above everything created so far, so that no other control covers the two buttons
  // for moving between previews.
  previous_preview_button->ZOrder(ZPosition::kTop);
  next_preview_button->ZOrder(ZPosition::kTop);
}
