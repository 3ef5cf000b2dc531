// The detail window's click and hover routines: moving between previews, and the download.

#include "detail/detail.h"
#include "kit/kit.h"
#include "resources/texts.h"

namespace {

// Slots exist for previews 1 to 11; any other number shows no picture.
void show_preview_slot(int number) {
  if (number >= 1 && number <= kPreviewSlots)
    large_preview->Picture(preview_pictures[number - 1]);
  else
    large_preview->Picture(rt::Bytes());
}

// The thumbnail (1 to 11) whose identity this is, 0 for none.
int thumbnail_number(int control_id) {
  if (control_id == 0) return 0;
  for (int k = 1; k <= kPreviewSlots; ++k)
    if (control_id == preview_thumbnails[k - 1]->Identity()) return k;
  return 0;
}

void show_previous_preview() {
  current_preview -= 1;
  if (current_preview == 0) current_preview = 1;
  preview_counter_label->LabelText(preview_counter_text());
  show_preview_slot(current_preview);
}

void show_next_preview() {
  current_preview += 1;
  if (current_preview > preview_count) current_preview = 1;
  preview_counter_label->LabelText(preview_counter_text());
  show_preview_slot(current_preview);
}

}  // namespace

rt::Text preview_counter_text() {
  return txt::sheet_counter_prefix + rt::int_to_text(current_preview) + "/" +
         rt::int_to_text(preview_count);
}

void on_detail_click(int, int control_id, int, int, int type_code) {
  if (control_id == 0) return;
  if (type_code == kit::kTextButton) {
    if (control_id == download_button->Identity())
      hand_to_download_manager();
    else if (control_id == previous_preview_button->Identity())
      show_previous_preview();
    else if (control_id == next_preview_button->Identity())
      show_next_preview();
  } else if (type_code == kit::kPictureBoxType) {
    // A click only shows the picture; the hover that came before it made it current.
    if (int k = thumbnail_number(control_id)) show_preview_slot(k);
  }
}

void on_detail_hover(int, int control_id, int, int, int type_code) {
  if (type_code != kit::kPictureBoxType) return;
  if (int k = thumbnail_number(control_id)) {
    show_preview_slot(k);
    current_preview = k;
    preview_counter_label->LabelText(preview_counter_text());
  }
}

void detail_click_adapter(int host_window, int control_id, int wparam, int lparam, int type_code) {
  on_detail_click(host_window, control_id, wparam, lparam, type_code);
}

void detail_hover_adapter(int host_window, int control_id, int wparam, int lparam, int type_code) {
  on_detail_hover(host_window, control_id, wparam, lparam, type_code);
}
