#pragma once
// The detail window: its globals and routines.

#include "kit/kit.h"
#include "runtime/table.h"
#include "runtime/text.h"

// The detail window's system handle, read anew at each opening.
extern int detail_hwnd;
// Kit objects of the detail window: allocated by create_globals at start-up with the start
// window's, freed by release_globals, and kept for the whole run in between (each opening
// attaches and creates them anew on its new window).
extern kit::ExHost* detail_host;
extern kit::ExPictureBox* large_preview;
extern kit::ExButton *previous_preview_button, *next_preview_button, *download_button;
extern kit::ExLabel *preview_counter_label, *resource_info_label;
extern kit::EditBox *address_box, *introduction_box;
// Thumbnail and picture k (1 to 11) stand at index k - 1.
inline constexpr int kPreviewSlots = 11;
// The form's placeholders of thumbnails 1 to 11.
inline constexpr const char* kThumbnailPlaceholders[kPreviewSlots] = {
    "图片框_预览图片1", "图片框_预览图片2", "图片框_预览图片3",  "图片框_预览图片4",
    "图片框_预览图片5", "图片框_预览图片6", "图片框_预览图片7",  "图片框_预览图片8",
    "图片框_预览图片9", "图片框_预览图片10", "图片框_预览图片11",
};
extern kit::ExPictureBox* preview_thumbnails[kPreviewSlots];
extern rt::Bytes preview_pictures[kPreviewSlots];
extern int current_preview;
extern int preview_count;
extern rt::Text download_address;
// The detail form's scratch list (`超级列表框1`): the preview links of one load, one a row.
extern rt::ListTable preview_link_table;

// Window events.
void on_detail_created();
void on_detail_close_request();

// Puts the form's texts into its definition (they live in another translation unit, so they
// cannot be used in the definition's static initialiser).
void apply_detail_form_texts();

// Steps of the created event.
void hide_detail_placeholders();
void build_detail_controls();

// The detail load, run on its own thread (it reads the page a second time on a thread of its
// own, which it waits for before it ends).
void load_theme_detail();
void load_theme_detail_entry();

// The host's routines and what they dispatch to.
void on_detail_click(int host_window, int control_id, int wparam, int lparam, int type_code);
void detail_click_adapter(int host_window, int control_id, int wparam, int lparam, int type_code);
void on_detail_hover(int host_window, int control_id, int wparam, int lparam, int type_code);
void detail_hover_adapter(int host_window, int control_id, int wparam, int lparam, int type_code);

// The counter text for `current_preview` of `preview_count`.
rt::Text preview_counter_text();

// Puts the address on the clipboard and hands it to the download manager.
void hand_to_download_manager();
