#include "shared/startup.h"

#include "resources/pictures.h"

#include "catalogue/catalogue.h"
#include "detail/detail.h"
#include "runtime/thread.h"
#include "runtime/window.h"
#include "shared/globals.h"

namespace {

template <typename T>
void allocate(T*& object) {
  if (!object) object = new T;
}
template <typename T>
void release(T*& object) {
  delete object;
  object = nullptr;
}

// Every kit object of both windows, in one list for allocating and freeing.
template <typename Visit>
void for_each_kit_object(Visit&& visit) {
  visit(catalogue_host);
  for (int card = 1; card <= 5; ++card) visit(card_pictures[card]);
  for (int card = 1; card <= 5; ++card) visit(card_captions[card]);
  for (auto* button : {&previous_page_button, &next_page_button, &previous_sheet_button,
                       &next_sheet_button, &jump_button})
    visit(*button);
  for (auto* label : {&sheet_label, &page_label, &newest_listing_label, &popular_listing_label,
                      &front_listing_label})
    visit(*label);
  for (auto* button : {&front_listing_button, &popular_listing_button, &newest_listing_button})
    visit(*button);
  visit(page_box);
  // The detail window's, which every opening creates anew on its window.
  visit(detail_host);
  visit(large_preview);
  for (auto* button : {&previous_preview_button, &next_preview_button, &download_button})
    visit(*button);
  for (auto* label : {&preview_counter_label, &resource_info_label}) visit(*label);
  for (auto* box : {&address_box, &introduction_box}) visit(*box);
  for (auto*& thumbnail : preview_thumbnails) visit(thumbnail);
}

}  // namespace

void create_globals() {
  for_each_kit_object([](auto*& object) { allocate(object); });
  apply_catalogue_form_texts();
}

void release_globals() {
  // A worker that did not end in time may still be using the controls; the process ends
  // right after this, so leave them to it rather than free them under its feet.
  if (rt::running_thread_count() == 0)
    for_each_kit_object([](auto*& object) { release(object); });
  for (auto& bytes : card_picture_bytes) rt::Bytes().swap(bytes);
  rt::Text().swap(page_url);
  rt::Text().swap(page_url_prefix);
  rt::Text().swap(page_url_suffix);
  for (auto& bytes : preview_pictures) rt::Bytes().swap(bytes);
  rt::Text().swap(download_address);
  rt::Text().swap(selected_theme_url);
  rt::Text().swap(store_base_url);
  rt::Bytes().swap(background_picture);
}

void image_entry() {
  create_globals();
  rt::register_teardown(release_globals);
  kit::InitKit();
  // The windows' icon (title bars, window manager): the star badge of the built-in pictures.
  rt::set_program_icon(res::builtin_button_picture(7));
  rt::load_start_window(catalogue_window);
  const int exit_code = rt::run_message_loop();
  rt::end_process(exit_code);
}
