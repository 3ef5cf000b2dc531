// The listing worker: reads one listing page into the catalogue table, then shows its first
// sheet.

#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "resources/texts.h"
#include "runtime/codepage.h"
#include "runtime/fetch.h"
#include "runtime/regex.h"
#include "runtime/thread.h"
#include "runtime/window.h"

namespace {

// Loads run one at a time, in the order they were started: each start records the address it
// was started for, and whichever worker gets the turn next takes the oldest one. So every load
// reads the page its click asked for, and a burst of clicks ends on the last page asked for.
std::mutex load_turn;
std::mutex queue_mutex;
std::deque<rt::Text> queued_addresses;

rt::Text take_queued_address() {
  std::lock_guard lock(queue_mutex);
  if (queued_addresses.empty()) return page_url;  // called directly, not through a start
  rt::Text address = std::move(queued_addresses.front());
  queued_addresses.pop_front();
  return address;
}

}  // namespace

void start_listing_load() {
  {
    std::lock_guard lock(queue_mutex);
    queued_addresses.push_back(page_url);
  }
  rt::start_thread(load_page_entry);
}

void load_page() {
  rt::RegexObject pattern = rt::regex_construct();
  std::vector<rt::Match> matches;

  std::lock_guard turn(load_turn);
  {
    // Emptying resets the row cursor: not in the middle of a sheet shown from it.
    std::lock_guard sheet(sheet_display_mutex);
    rt::list_remove_all_rows(catalogue_table);
  }
  const rt::Text address = take_queued_address();
  const rt::Bytes body = rt::fetch_url_bytes(address);
  rt::Text page = rt::convert_code_page(body, "UTF-8", "GB18030");
  rt::regex_compile(pattern, txt::card_pattern);
  matches = rt::regex_search_all(pattern, page);
  const size_t count = matches.size();

  static constexpr std::pair<int, int> kGroupColumns[] = {
      {2, kDetailLinkColumn}, {3, kThemeNameColumn}, {5, kThumbnailColumn}, {8, kChargeColumn}};
  for (size_t i = 0; i < count; ++i) {
    const rt::Text serial = rt::int_to_text(rt::list_row_count(catalogue_table) + 1);
    const int row = rt::list_insert_row(catalogue_table, serial);
    for (const auto& [group, column] : kGroupColumns)
      rt::list_set_cell_text(catalogue_table, row, column,
                             rt::match_group_text(matches[i], page, group));
    rt::process_events();
  }

  {
    std::lock_guard sheet(sheet_display_mutex);
    // A cursor still at -1 has shown no sheet since the table was emptied. A sheet click made
    // after this load's click but before its turn came (an earlier load was still running) has
    // moved current_sheet on from 1; start at that sheet, the one its cards open.
    if (rt::current_selection(catalogue_table) == -1)
      rt::set_current_selection(catalogue_table, (current_sheet - 1) * 5 - 1);
    show_sheet_locked();
  }

  page.clear();
  rt::regex_destroy(pattern);
  for (auto& match : matches) rt::match_destroy(match);
}

void load_page_entry() { load_page(); }
