// The detail window's form, its globals and its window events.

#include "detail/detail.h"
#include "resources/texts.h"
#include "runtime/thread.h"
#include "runtime/window.h"
#include "shared/globals.h"
#include "shared/placeholders.h"

using rt::ControlKind;

int detail_hwnd = 0;
kit::ExHost* detail_host = nullptr;
kit::ExPictureBox* large_preview = nullptr;
kit::ExButton *previous_preview_button = nullptr, *next_preview_button = nullptr,
              *download_button = nullptr;
kit::ExLabel *preview_counter_label = nullptr, *resource_info_label = nullptr;
kit::EditBox *address_box = nullptr, *introduction_box = nullptr;
kit::ExPictureBox* preview_thumbnails[kPreviewSlots] = {};
rt::Bytes preview_pictures[kPreviewSlots];
int current_preview = 0;
int preview_count = 0;
rt::Text download_address;
rt::ListTable preview_link_table(1);

// The form's texts are system texts defined in another translation unit, whose initialisation
// may come after this one; they are put in by apply_detail_form_texts before the form is used.
rt::FormWindow detail_window{
    50,
    50,
    701,
    628,
    {},
    {
        {"图片框_预览皮肤", ControlKind::PictureBox, 11, 32, 242, 430, {}},
        {"编辑框_皮肤简介", ControlKind::Label, 259, 32, 440, 232, {}},
        {"按钮_上一张", ControlKind::Button, 267, 288, 56, 24, {}},
        {"按钮_下一张", ControlKind::Button, 643, 288, 56, 24, {}},
        {"标签_资源信息", ControlKind::Label, 336, 272, 296, 240, {}},
        {"标签_当前张数", ControlKind::Label, 11, 462, 240, 48, {}},
        {"图片框_预览图片1", ControlKind::PictureBox, 11, 518, 50, 60, {}},
        {"图片框_预览图片2", ControlKind::PictureBox, 67, 518, 50, 60, {}},
        {"图片框_预览图片3", ControlKind::PictureBox, 131, 518, 50, 60, {}},
        {"图片框_预览图片4", ControlKind::PictureBox, 195, 518, 50, 60, {}},
        {"图片框_预览图片5", ControlKind::PictureBox, 259, 518, 50, 60, {}},
        {"图片框_预览图片6", ControlKind::PictureBox, 323, 518, 50, 60, {}},
        {"图片框_预览图片7", ControlKind::PictureBox, 387, 518, 50, 60, {}},
        {"图片框_预览图片8", ControlKind::PictureBox, 451, 518, 50, 60, {}},
        {"图片框_预览图片9", ControlKind::PictureBox, 515, 518, 50, 60, {}},
        {"图片框_预览图片10", ControlKind::PictureBox, 579, 518, 50, 60, {}},
        {"图片框_预览图片11", ControlKind::PictureBox, 643, 518, 50, 60, {}},
        {"编辑框_下载地址", ControlKind::Label, 8, 586, 608, 32, {}},
        {"按钮_下载", ControlKind::Button, 625, 586, 72, 32, {}},
        // One column headed by the preview-link heading; lies below the window, never drawn.
        {"超级列表框1", ControlKind::Table, 32, 648, 100, 100, {}},
    },
    on_detail_created,
    on_detail_close_request,
};

// Puts the form's texts into its definition; the created event also gives the first loaded
// instance its title, which the definition did not yet hold when that instance was made.
void apply_detail_form_texts() {
  static const FormText kTexts[] = {
      {"编辑框_皮肤简介", &txt::form_introduction}, {"按钮_上一张", &txt::form_previous_preview},
      {"按钮_下一张", &txt::form_next_preview},     {"标签_资源信息", &txt::form_resource_info},
      {"标签_当前张数", &txt::form_counter},         {"编辑框_下载地址", &txt::form_address},
      {"按钮_下载", &txt::form_download},           {"超级列表框1", &txt::column_preview_link},
  };
  apply_form_texts(detail_window, txt::detail_title, kTexts);
}

// The kit objects it uses were allocated at start-up (create_globals).
void on_detail_created() {
  apply_detail_form_texts();
  if (rt::window_title(detail_window) != detail_window.title)
    rt::set_window_title(detail_window, detail_window.title);

  // The load disables the window as its first step, but from its own thread: a close request
  // handled before that (during the show animation, or held back by it) would close the window
  // under the running load. Disabled from its creation on, the window is guarded throughout.
  rt::set_window_disabled(detail_window, true);

  rt::set_window_visible(catalogue_window, false);
  rt::set_window_left(detail_window, rt::window_left(catalogue_window));
  rt::set_window_top(detail_window, rt::window_top(catalogue_window));
  rt::set_window_width(detail_window, rt::window_width(catalogue_window));
  rt::set_window_height(detail_window, rt::window_height(catalogue_window));
  hide_detail_placeholders();
  build_detail_controls();
  large_preview->Picture(rt::Bytes());
  rt::start_thread(load_theme_detail_entry);
}

void on_detail_close_request() {
  rt::wait_ms(20);
  rt::set_window_visible(catalogue_window, true);
}
