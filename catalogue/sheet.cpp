// The sheet display: five theme cards from five consecutive rows of the catalogue table.

#include <vector>

#include "catalogue/catalogue.h"
#include "resources/texts.h"
#include "runtime/fetch.h"
#include "runtime/window.h"

std::mutex sheet_display_mutex;

namespace {

constexpr kit::Argb kNormalGlow = kit::ToArgb(0x000000, 0xDE);
constexpr kit::Argb kFreeGlow = kit::ToArgb(0xFF0000, 0xDE);

int row_cursor() { return rt::current_selection(catalogue_table); }
void set_row_cursor(int row) { rt::set_current_selection(catalogue_table, row); }

rt::Text cell(int row, int column) { return rt::list_get_cell_text(catalogue_table, row, column); }

// Reads the addresses at the same time and hands each body over in order. On the window's
// thread the window is drawn meanwhile and takes no input until every read has ended.
void read_in_order(const std::vector<rt::Text>& addresses,
                   const std::function<void(size_t, rt::Bytes)>& in_order) {
  if (!rt::on_window_thread()) return rt::fetch_url_bytes_each(addresses, in_order);
  rt::DrawingWait wait;
  rt::fetch_url_bytes_each(addresses, in_order, [&] { wait.keep_drawing(); });
}

void reset_cards() {
  for (int card = 1; card <= 5; ++card) card_captions[card]->ButtonEffectColour(kNormalGlow);
  for (int card = 1; card <= 5; ++card) card_pictures[card]->Picture(rt::Bytes());
  for (int card = 1; card <= 5; ++card) card_captions[card]->ButtonFontStyle(0);
}

void place_cursor_on_first_row() {
  if (sheet_direction == SheetDirection::kForward) {
    // 0 stands for the start of the listing; otherwise the cursor is on the previous sheet's
    // last card (or -1 after an emptied table).
    if (row_cursor() != 0) set_row_cursor(row_cursor() + 1);
  } else if (sheet_direction == SheetDirection::kBackward) {
    set_row_cursor((current_sheet - 1) * 5);
  }
}

// Card `card` shows the row under the cursor; `thumbnail` was fetched for `fetched_address`.
void fill_card(int card, const rt::Text& fetched_address, rt::Bytes thumbnail) {
  const int row = row_cursor();
  const rt::Text address = cell(row, kThumbnailColumn);
  // The fetches started from the rows the cursor would reach; should the cursor have been
  // moved meanwhile, the card still shows exactly its own row's picture.
  if (address != fetched_address)
    read_in_order({address}, [&](size_t, rt::Bytes body) { thumbnail = std::move(body); });
  card_pictures[card]->Picture(thumbnail);

  const rt::Text charge = cell(row, kChargeColumn);
  card_captions[card]->ButtonText(txt::caption_name_prefix + cell(row, kThemeNameColumn) + " " +
                                  txt::caption_charge_prefix + charge);
  if (charge == txt::free_charge) {
    card_captions[card]->ButtonEffectColour(kFreeGlow);
    card_captions[card]->ButtonFontStyle(1);
  }
  card_pictures[card]->Redraw();
  if (card < 5) set_row_cursor(row_cursor() + 1);
}

}  // namespace

void show_sheet_locked() {
  reset_cards();
  // Shown before the thumbnails are read.
  card_pictures[1]->Redraw();
  place_cursor_on_first_row();

  // The five thumbnails are read at the same time; each card is filled, in card order, once
  // its own picture and those before it have arrived.
  const int first_row = row_cursor();
  std::vector<rt::Text> addresses;
  for (int i = 0; i < 5; ++i) addresses.push_back(cell(first_row + i, kThumbnailColumn));
  read_in_order(addresses, [&](size_t index, rt::Bytes body) {
    fill_card(static_cast<int>(index) + 1, addresses[index], std::move(body));
  });
}

std::unique_lock<std::mutex> lock_sheet_display() {
  std::unique_lock lock(sheet_display_mutex, std::defer_lock);
  if (rt::on_window_thread())
    rt::wait_drawing([&] { return lock.try_lock(); });
  else
    lock.lock();
  return lock;
}
