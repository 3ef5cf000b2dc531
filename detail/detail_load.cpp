// The detail load: reads the theme's page on its own thread and fills the detail window.

#include <exception>
#include <string>
#include <vector>

#include "detail/detail.h"
#include "kit/kit.h"
#include "resources/texts.h"
#include "runtime/codepage.h"
#include "runtime/fetch.h"
#include "runtime/regex.h"
#include "runtime/table.h"
#include "runtime/window.h"
#include "shared/globals.h"

namespace {

const char* const kThumbnailPlaceholders[kPreviewSlots] = {
    "图片框_预览图片1", "图片框_预览图片2", "图片框_预览图片3",  "图片框_预览图片4",
    "图片框_预览图片5", "图片框_预览图片6", "图片框_预览图片7",  "图片框_预览图片8",
    "图片框_预览图片9", "图片框_预览图片10", "图片框_预览图片11",
};

rt::Text read_page(const rt::Text& address) {
  return rt::convert_code_page(rt::fetch_url_bytes(address), "UTF-8", "GB18030");
}

// Appends group 1 of each match as one row of the scratch list.
void collect_links(const std::vector<rt::Match>& matches, const rt::Text& text) {
  for (const rt::Match& match : matches) {
    const int row = rt::list_insert_row(preview_link_table, rt::Text());
    rt::list_set_cell_text(preview_link_table, row, 0, rt::match_group_text(match, text, 1));
    rt::process_events();
  }
}

// Pictures first..first+5 (1-based) from the scratch list's rows 0 to 5 (or 0 to 4), read at
// the same time; a picture whose row is missing becomes empty.
void read_preview_pictures(int first, int last) {
  std::vector<rt::Text> links;
  for (int k = first; k <= last; ++k) {
    rt::set_current_selection(preview_link_table, k - first);
    const int row = rt::current_selection(preview_link_table);
    links.push_back(rt::list_get_cell_text(preview_link_table, row, 0));
  }
  std::vector<rt::Bytes> pictures = rt::fetch_url_bytes_all(links);
  pictures.resize(links.size());
  for (int k = first; k <= last; ++k) preview_pictures[k - 1] = std::move(pictures[k - first]);
}

void create_thumbnail(int k) {
  const char* placeholder = kThumbnailPlaceholders[k - 1];
  kit::PictureBoxOptions options;
  options.window = detail_hwnd;
  options.left = rt::control_left(detail_window, placeholder);
  options.top = rt::control_top(detail_window, placeholder);
  options.width = rt::control_width(detail_window, placeholder);
  options.height = rt::control_height(detail_window, placeholder);
  options.picture = preview_pictures[k - 1];
  options.draw_mode = 1;
  preview_thumbnails[k - 1]->CreatePictureBox(options);
}

rt::Text group_of_first(const std::vector<rt::Match>& matches, const rt::Text& text, int group) {
  return matches.empty() ? rt::Text() : rt::match_group_text(matches.front(), text, group);
}

rt::Text build_basic_info(const std::vector<rt::Match>& matches, const rt::Text& page) {
  static const int kLabelGroups[] = {7, 10, 13, 16, 19, 22};
  rt::Text text = txt::basic_info_prefix + txt::line_break + txt::line_break;
  for (int i = 0; i < 6; ++i) {
    if (i > 0) text += txt::line_break;
    text += group_of_first(matches, page, kLabelGroups[i]);
    text += group_of_first(matches, page, kLabelGroups[i] + 1);
  }
  return text;
}

// Everything up to the final state; may stop early only by an exception.
void read_and_fill(rt::RegexObject& regex, std::vector<rt::Match>& matches, rt::Text& page) {
  rt::list_remove_all_rows(preview_link_table);

  page = read_page(selected_theme_url);
  rt::regex_compile(regex, txt::preview_block_pattern);
  rt::Match block = rt::regex_search_first(regex, page, 1);
  page = rt::match_group_text(block, page, 1);
  rt::match_destroy(block);

  rt::regex_compile(regex, txt::preview_image_pattern);
  matches = rt::regex_search_all(regex, page);
  collect_links(matches, page);
  read_preview_pictures(1, 5);
  for (int k = 1; k <= 5; ++k) create_thumbnail(k);
  rt::process_events();
  rt::list_remove_all_rows(preview_link_table);

  rt::regex_compile(regex, txt::data_src_image_pattern);
  matches = rt::regex_search_all(regex, page);
  collect_links(matches, page);
  read_preview_pictures(6, 11);
  preview_count = rt::list_row_count(preview_link_table) + 5;
  for (int k = 6; k <= kPreviewSlots; ++k)
    if (preview_count >= k) create_thumbnail(k);

  rt::regex_compile(regex, txt::download_link_pattern);
  page = read_page(selected_theme_url);
  matches = rt::regex_search_all(regex, page);
  download_address = group_of_first(matches, page, 1);
  download_address = store_address(store_base_url, download_address);

  rt::regex_compile(regex, txt::detail_info_pattern);
  matches = rt::regex_search_all(regex, page);
  const rt::Text introduction_text =
      txt::introduction_prefix + txt::line_break + group_of_first(matches, page, 2);
  introduction_box->EditText(introduction_text);
  introduction_box->Redraw();
  resource_info_label->LabelText(build_basic_info(matches, page));
  rt::process_events();

  if (!download_address.empty() && download_address.size() >= 20)
    rt::set_clipboard_text(download_address);
}

// The state every load ends in, whatever happened before.
void finish_load() {
  rt::set_current_selection(preview_link_table, 0);
  current_preview = 1;
  large_preview->Picture(preview_pictures[0]);
  address_box->EditText(download_address);
  preview_counter_label->LabelText(preview_counter_text());
  rt::set_window_disabled(detail_window, false);
  rt::set_window_title(detail_window, txt::detail_title);
  introduction_box->Redraw();
}

}  // namespace

void load_theme_detail() {
  rt::RegexObject regex = rt::regex_construct();
  std::vector<rt::Match> matches;
  rt::Text page;

  rt::set_window_disabled(detail_window, true);
  rt::set_window_title(detail_window, txt::loading_title);
  try {
    read_and_fill(regex, matches, page);
  } catch (const std::exception&) {
    // Nothing is reported; the window must still come back usable.
    if (preview_count < 5) preview_count = 5;
  }
  try {
    finish_load();
  } catch (const std::exception&) {
    rt::set_window_disabled(detail_window, false);
  }

  page.clear();
  matches.clear();
  rt::regex_destroy(regex);
}

void load_theme_detail_entry() { load_theme_detail(); }
