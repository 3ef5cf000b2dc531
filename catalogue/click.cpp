// The start window's click routine: listings, pages, sheets and the theme cards.

#include "catalogue/catalogue.h"
#include "resources/texts.h"
#include "runtime/window.h"
#include "shared/globals.h"

namespace {

void show_sheet_number() {
  sheet_label->LabelText(txt::sheet_counter_prefix + rt::int_to_text(current_sheet));
}
void show_page_number() { page_box->EditText(rt::int_to_text(current_page)); }

// The address of the page that page_box shows, in the current sorted listing.
void load_page_in_box() {
  page_url = page_url_prefix + page_box->EditText() + page_url_suffix;
  start_listing_load();
}

void choose_listing(const rt::Text& first_page_path, const rt::Text* sort_suffix) {
  current_sheet = 1;
  current_page = 1;
  show_sheet_number();
  show_page_number();
  {
    // Not in the middle of a sheet that is still being shown.
    auto lock = lock_sheet_display();
    rt::set_current_selection(catalogue_table, 0);
  }
  page_url = store_base_url + first_page_path;
  if (sort_suffix) {
    page_url_prefix = store_base_url + txt::path_page_prefix;
    page_url_suffix = *sort_suffix;
  }
  start_listing_load();
}

// Shared by the previous-page and next-page buttons; `out_of_range` tells the page number
// that wraps round to page 1.
void step_page(int step, bool (*out_of_range)(int)) {
  current_sheet = 1;
  current_page = current_page + step;
  show_page_number();
  if (out_of_range(rt::text_to_int(page_box->EditText()))) {
    page_box->EditText("1");
    current_page = 1;
    current_sheet = 1;
  }
  show_sheet_number();
  show_page_number();
  load_page_in_box();
}

void jump() {
  const int n = rt::text_to_int(page_box->EditText());
  current_page = n;
  current_sheet = 1;
  // Team choice: below 1 (also text that reads as no number) goes to page 1 as 31 or more does.
  if (n >= 31 || n < 1) {
    page_box->EditText("1");
    current_page = 1;
  }
  show_sheet_number();
  show_page_number();
  load_page_in_box();
}

void previous_sheet() {
  auto lock = lock_sheet_display();
  sheet_direction = SheetDirection::kBackward;
  current_sheet = current_sheet - 1;
  if (current_sheet == 0) {
    current_sheet = 1;
    rt::set_current_selection(catalogue_table, 0);
  }
  show_sheet_number();
  show_sheet_locked();
}

void next_sheet() {
  auto lock = lock_sheet_display();
  sheet_direction = SheetDirection::kForward;
  current_sheet = current_sheet + 1;
  if (current_sheet == 7) {
    current_sheet = 1;
    rt::set_current_selection(catalogue_table, 0);
  }
  show_sheet_number();
  show_sheet_locked();
}

}  // namespace

void open_theme(int card) {
  const int row = (current_sheet - 1) * 5 + (card - 1);
  const rt::Text link = rt::list_get_cell_text(catalogue_table, row, kDetailLinkColumn);
  // A link that is empty or names another site gives the store's address alone: nothing opens.
  selected_theme_url = store_address(store_base_url, link);
  if (selected_theme_url != store_base_url) rt::load_window(detail_window, true);
  selected_theme_url.clear();
}

void on_catalogue_click(int, int control_id, int, int, int type_code) {
  if (type_code == kit::kPictureButtonType) {
    if (control_id == front_listing_button->Identity()) return choose_listing(txt::path_front, nullptr);
    if (control_id == newest_listing_button->Identity())
      return choose_listing(txt::path_newest_first, &txt::suffix_newest);
    if (control_id == popular_listing_button->Identity())
      return choose_listing(txt::path_popular_first, &txt::suffix_popular);
  }
  if (type_code == kit::kTextButton) {
    for (int card = 1; card <= 5; ++card)
      if (control_id == card_captions[card]->Identity()) return open_theme(card);
  }
  if (type_code == kit::kPictureBoxType) {
    for (int card = 1; card <= 5; ++card)
      if (control_id == card_pictures[card]->Identity()) return open_theme(card);
  }
  if (type_code == kit::kTextButton) {
    if (control_id == jump_button->Identity()) return jump();
    if (control_id == previous_page_button->Identity())
      return step_page(-1, [](int page) { return page == 0; });
    if (control_id == next_page_button->Identity())
      return step_page(+1, [](int page) { return page >= 31; });
    if (control_id == previous_sheet_button->Identity()) return previous_sheet();
    if (control_id == next_sheet_button->Identity()) return next_sheet();
  }
}

void catalogue_click_adapter(int host_window, int control_id, int wparam, int lparam,
                             int type_code) {
  on_catalogue_click(host_window, control_id, wparam, lparam, type_code);
}
