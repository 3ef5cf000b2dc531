// The detail window's kit host and its eight controls over the form's placeholders.

#include "detail/detail.h"
#include "kit/kit.h"
#include "resources/texts.h"
#include "runtime/window.h"
#include "shared/globals.h"

namespace {

// The placeholder's rectangle, read field by field at the moment of the call.
void read_placeholder(const char* name, int& left, int& top, int& width, int& height) {
  left = rt::control_left(detail_window, name);
  top = rt::control_top(detail_window, name);
  width = rt::control_width(detail_window, name);
  height = rt::control_height(detail_window, name);
}

template <typename Options>
void place_over(Options& options, const char* placeholder) {
  read_placeholder(placeholder, options.left, options.top, options.width, options.height);
}

void create_text_button(kit::ExButton& button, const char* placeholder, const rt::Text& text) {
  kit::ButtonOptions options;
  options.text_colour = kit::ToArgb(0, 0xDE);
  options.window = detail_hwnd;
  place_over(options, placeholder);
  options.text = text;
  options.text_effect = 3;
  button.CreateButton(options);
}

}  // namespace

void hide_detail_placeholders() {
  static const char* const kPlaceholders[] = {
      "编辑框_下载地址",  "标签_当前张数",    "按钮_下载",        "按钮_下一张",
      "按钮_上一张",      "编辑框_皮肤简介",  "图片框_预览图片1", "图片框_预览图片2",
      "图片框_预览图片3", "图片框_预览图片4", "图片框_预览图片5", "图片框_预览图片6",
      "图片框_预览图片7", "图片框_预览图片8", "图片框_预览图片9", "图片框_预览图片10",
      "图片框_预览图片11",
  };
  for (const char* name : kPlaceholders) rt::set_control_visible(detail_window, name, false);
}

void build_detail_controls() {
  detail_hwnd = rt::get_window_handle(detail_window);
  const int title_flags = kit::kTitleIcon | kit::kTitleText | kit::kTitleClose |
                          kit::kTitleExtraButton | kit::kTitleMinimise;

  kit::HostSettings host;
  host.window = detail_hwnd;
  host.background_picture = background_picture;
  host.title_flags = title_flags;
  host.opacity = 252;
  host.background_mode = 1;
  host.corner_roundness = 0;
  host.animated_states = 1;
  host.resizable = 0;
  host.drag_anywhere = 1;
  host.blur_behind = 1;
  detail_host->Attach(host);

  {
    kit::PictureBoxOptions options;
    options.window = detail_hwnd;
    place_over(options, "图片框_预览皮肤");
    // Created without a picture: preview 1 still holds the previous theme's, which would show
    // while the window grows in.
    options.draw_mode = 3;
    options.border_style = 3;
    large_preview->CreatePictureBox(options);
  }
  create_text_button(*previous_preview_button, "按钮_上一张", txt::form_previous_preview);
  create_text_button(*next_preview_button, "按钮_下一张", txt::form_next_preview);
  create_text_button(*download_button, "按钮_下载", txt::download);
  {
    kit::LabelOptions options;
    options.text_colour = kit::ToArgb(0xFFFFFF, 0xDE);
    options.window = detail_hwnd;
    place_over(options, "标签_当前张数");
    options.text = txt::counter_initial;
    options.font.size = 32;
    options.text_effect = 3;
    options.alignment = 1;
    preview_counter_label->CreateLabel(options);
  }
  {
    kit::LabelOptions options;
    options.text_colour = kit::ToArgb(0xFFFFFF, 0xF5);
    options.effect_colour = kit::ToArgb(0xFF0000, 0xDF);
    options.window = detail_hwnd;
    place_over(options, "标签_资源信息");
    options.text = txt::resource_info_initial;
    options.font.size = 16;
    options.text_effect = 3;
    options.wrapping = 1;
    options.alignment = 1;
    resource_info_label->CreateLabel(options);
  }
  {
    kit::EditOptions options;
    options.text_colour = kit::ToArgb(0, 0xDE);
    options.window = detail_hwnd;
    place_over(options, "编辑框_下载地址");
    options.text = txt::address_initial;
    options.font.style = 1;
    options.border_style = 3;
    address_box->CreateEdit(options);
  }
  {
    kit::EditOptions options;
    options.text_colour = kit::ToArgb(0, 0xDE);
    options.window = detail_hwnd;
    place_over(options, "编辑框_皮肤简介");
    options.text = txt::introduction_initial;
    options.font.size = 18;
    options.font.style = 1;
    options.multi_line = 1;
    options.border_style = 3;
    introduction_box->CreateEdit(options);
  }

  resource_info_label->ZOrder(2);
  detail_host->SetClickHandler(detail_click_adapter);
  detail_host->SetHoverHandler(detail_hover_adapter);
  detail_host->ShowAnimated(7);
  detail_host->SetCloseAnimation(7);
  previous_preview_button->ZOrder(1);
  next_preview_button->ZOrder(1);
}
