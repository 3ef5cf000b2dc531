// The detail load: reads the theme's page on its own thread and fills the detail window.
//
// Only two reads depend on each other: the page, then the previews it links. So both reads of
// the page go out at once (the second on a thread of its own), and all eleven previews as soon
// as the first page's preview block is cut; what the window shows still follows the load's
// steps in order. All reads of one load share one deadline, so the window always comes back.

#include <atomic>
#include <future>
#include <optional>
#include <stdexcept>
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
#include "shared/placeholders.h"

namespace {

// Stages of the load at which tests may make it throw, and steps of its fallback.
std::atomic<int> g_fault_stage{0}, g_fault_fallback_step{0};

void reach_stage(int stage) {
  if (stage == g_fault_stage.load()) throw std::runtime_error("detail load: fault for tests");
}

rt::Text page_text(const rt::Bytes& bytes) {
  return rt::convert_code_page(bytes, "UTF-8", "GB18030");
}

// The second read of the page, on a thread of its own (so with its own connections) beside
// the first read and the previews. Read here in turn when no thread can be had.
class PageRead {
 public:
  PageRead(rt::Text address, rt::FetchDeadline deadline)
      : address_(std::move(address)), deadline_(deadline) {
    try {
      bytes_ = std::async(std::launch::async, [this] { return read(); });
    } catch (...) {
    }
  }
  PageRead(const PageRead&) = delete;
  PageRead& operator=(const PageRead&) = delete;
  // Waits for the read: a destroyed std::async future waits too, so nothing outlives the load.
  rt::Bytes take() { return bytes_.valid() ? bytes_.get() : read(); }

 private:
  rt::Bytes read() const { return rt::fetch_url_bytes(address_, deadline_); }

  const rt::Text address_;
  const rt::FetchDeadline deadline_;
  std::future<rt::Bytes> bytes_;
};

// What one load has rewritten so far, and its reads.
struct LoadState {
  rt::FetchDeadline deadline = rt::kNoFetchDeadline;
  std::optional<PageRead> second_page;
  bool picture_rewritten[kPreviewSlots] = {};
  bool count_rewritten = false;
};

// Appends group 1 of each match as one row of the scratch list.
void collect_links(const std::vector<rt::Match>& matches, const rt::Text& text) {
  for (const rt::Match& match : matches) {
    const int row = rt::list_insert_row(preview_link_table, rt::Text());
    rt::list_set_cell_text(preview_link_table, row, 0, rt::match_group_text(match, text, 1));
    rt::process_events();
  }
}

// The links of pictures first..last (1-based) from the scratch list's rows 0 on; the link of
// a missing row is empty, so its picture becomes empty.
void take_links(int first, int last, std::vector<rt::Text>& links) {
  for (int k = first; k <= last; ++k) {
    rt::set_current_selection(preview_link_table, k - first);
    const int row = rt::current_selection(preview_link_table);
    links.push_back(rt::list_get_cell_text(preview_link_table, row, 0));
  }
}

void create_thumbnail(int k) {
  preview_thumbnails[k - 1]->CreatePictureBox(
      {.window = detail_hwnd,
       .rect = placeholder_rect(detail_window, kThumbnailPlaceholders[k - 1]),
       .picture = preview_pictures[k - 1],
       .draw_mode = kit::DrawMode::kStretched});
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

// Reads all eleven pictures at once, each on a connection of its own. Each is stored as it is
// handed over in turn; thumbnails 1-5 are created once pictures 1-5 are in (6-11 may still be
// arriving), thumbnails 6-11 after them.
void read_previews(const std::vector<rt::Text>& links, LoadState& state) {
  rt::fetch_url_bytes_each(
      links,
      [&](size_t index, rt::Bytes body) {
        preview_pictures[index] = std::move(body);
        state.picture_rewritten[index] = true;
        if (index == 4) {
          reach_stage(3);
          for (int k = 1; k <= 5; ++k) create_thumbnail(k);
          rt::process_events();
          reach_stage(4);
        } else if (index == kPreviewSlots - 1) {
          reach_stage(5);
          preview_count = rt::list_row_count(preview_link_table) + 5;
          state.count_rewritten = true;
          for (int k = 6; k <= kPreviewSlots; ++k)
            if (preview_count >= k) create_thumbnail(k);
        }
      },
      state.deadline, kPreviewSlots);
}

// Everything up to the final state; may stop early only by an exception.
void read_and_fill(rt::RegexObject& regex, std::vector<rt::Match>& matches, rt::Text& page,
                   LoadState& state) {
  rt::list_remove_all_rows(preview_link_table);

  // `selected_theme_url` cannot change while the load keeps the window disabled.
  state.deadline = rt::fetch_deadline_from_now();
  state.second_page.emplace(selected_theme_url, state.deadline);
  page = page_text(rt::fetch_url_bytes(selected_theme_url, state.deadline));
  reach_stage(1);
  rt::regex_compile(regex, txt::preview_block_pattern);
  rt::Match block = rt::regex_search_first(regex, page, 1);
  page = rt::match_group_text(block, page, 1);
  rt::match_destroy(block);

  std::vector<rt::Text> links;
  rt::regex_compile(regex, txt::preview_image_pattern);
  matches = rt::regex_search_all(regex, page);
  collect_links(matches, page);
  take_links(1, 5, links);
  rt::list_remove_all_rows(preview_link_table);
  rt::regex_compile(regex, txt::data_src_image_pattern);
  matches = rt::regex_search_all(regex, page);
  collect_links(matches, page);
  take_links(6, kPreviewSlots, links);
  reach_stage(2);
  read_previews(links, state);
  reach_stage(6);

  rt::regex_compile(regex, txt::download_link_pattern);
  page = page_text(state.second_page->take());
  matches = rt::regex_search_all(regex, page);
  download_address = group_of_first(matches, page, 1);
  download_address = store_address(store_base_url, download_address);
  reach_stage(7);

  rt::regex_compile(regex, txt::detail_info_pattern);
  matches = rt::regex_search_all(regex, page);
  const rt::Text introduction_text =
      txt::introduction_prefix + txt::line_break + group_of_first(matches, page, 2);
  introduction_box->EditText(introduction_text);
  introduction_box->Redraw();
  resource_info_label->LabelText(build_basic_info(matches, page));
  rt::process_events();
  reach_stage(8);

  if (!download_address.empty() && download_address.size() >= 20)
    rt::set_clipboard_text(download_address);
  reach_stage(9);
}

// The state every load ends in, whatever happened before.
void finish_load() {
  rt::set_current_selection(preview_link_table, 0);
  current_preview = 1;
  large_preview->Picture(preview_pictures[0]);
  reach_stage(10);
  address_box->EditText(download_address);
  preview_counter_label->LabelText(preview_counter_text());
  rt::set_window_disabled(detail_window, false);
  rt::set_window_title(detail_window, txt::detail_title);
  introduction_box->Redraw();
}

// One step of the fallback, which must not keep the steps after it from running.
template <typename Step>
void attempt(int step, Step&& run) {
  try {
    if (step != 0 && step == g_fault_fallback_step.load())
      throw std::runtime_error("detail load's fallback: fault for tests");
    run();
  } catch (...) {
  }
}

// The end of a load that stopped early: nothing of the previous theme stays (what this load
// did not rewrite is shown as for an unreadable page), and the window comes back usable.
void fall_back(const LoadState& state) noexcept {
  for (int k = 1; k <= kPreviewSlots; ++k)
    if (!state.picture_rewritten[k - 1]) preview_pictures[k - 1].clear();
  if (!state.count_rewritten || preview_count < 5) preview_count = 5;
  current_preview = 1;
  try {
    download_address = store_base_url;
  } catch (...) {
    download_address.clear();
  }
  attempt(1, [] { large_preview->Picture(preview_pictures[0]); });
  attempt(2, [] { address_box->EditText(download_address); });
  attempt(3, [] { preview_counter_label->LabelText(preview_counter_text()); });
  attempt(4, [] { introduction_box->Redraw(); });
  // The window's own settings last, each on its own: they are what must happen.
  attempt(0, [] { rt::set_window_disabled(detail_window, false); });
  attempt(0, [] { rt::set_window_title(detail_window, txt::detail_title); });
}

}  // namespace

// Tests make the load throw at one of its stages (1 to 10; 0 for none) and, when asked, at one
// step of the fallback (1 to 4); declared only in the tests' support header.
void fail_detail_load_for_tests(int stage, int fallback_step) {
  g_fault_stage.store(stage);
  g_fault_fallback_step.store(fallback_step);
}

void load_theme_detail() {
  rt::RegexObject regex = rt::regex_construct();
  std::vector<rt::Match> matches;
  rt::Text page;

  LoadState state;
  rt::set_window_disabled(detail_window, true);
  rt::set_window_title(detail_window, txt::loading_title);
  // Nothing is reported; a load that stops early still brings the window back.
  try {
    read_and_fill(regex, matches, page, state);
    finish_load();
  } catch (...) {
    fall_back(state);
  }

  page.clear();
  matches.clear();
  rt::regex_destroy(regex);
}

void load_theme_detail_entry() { load_theme_detail(); }
