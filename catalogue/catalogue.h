#pragma once
// The catalogue (start) window: its globals and routines.

#include <atomic>
#include <mutex>

#include "kit/kit.h"
#include "runtime/table.h"
#include "runtime/text.h"

// Kit objects of the start window, allocated by create_globals and freed by release_globals.
// Card arrays are indexed by card number: slot 0 stays unused.
extern int catalogue_hwnd;
extern kit::ExHost* catalogue_host;
extern kit::ExPictureBox* card_pictures[6];
extern rt::Bytes card_picture_bytes[6];
extern kit::ExButton* card_captions[6];
extern kit::ExButton *previous_page_button, *next_page_button, *previous_sheet_button,
    *next_sheet_button, *jump_button;
extern kit::ExLabel *sheet_label, *page_label, *newest_listing_label, *popular_listing_label,
    *front_listing_label;
extern kit::ExPictureButton *front_listing_button, *popular_listing_button,
    *newest_listing_button;
extern kit::EditBox* page_box;

// The way the sheet buttons last moved (forward from start-up on). Read by show_sheet_locked on
// the listing worker too, hence atomic.
enum class SheetDirection : int { kNone = 0, kBackward = 1, kForward = 2 };
extern std::atomic<SheetDirection> sheet_direction;
extern int current_page;
extern std::atomic<int> current_sheet;
extern rt::Text page_url, page_url_prefix, page_url_suffix;

// The form's table control `超级列表框1`: one theme row per row, never drawn. Its selected row
// is the sheet display's row cursor.
extern rt::ListTable catalogue_table;
inline constexpr int kSerialColumn = 0, kDetailLinkColumn = 1, kThemeNameColumn = 2,
                     kThumbnailColumn = 3, kChargeColumn = 4;

// The store's address as configured (the build setting).
rt::Text store_address_setting();

// Window events and the created event's steps.
void on_catalogue_created();
void hide_catalogue_placeholders();
void build_catalogue_controls();
// Puts the form's texts into its definition (they live in another translation unit, so they
// cannot be used in the definition's static initialiser).
void apply_catalogue_form_texts();

// The listing worker. start_listing_load records page_url for the load it starts.
void load_page();
void load_page_entry();
void start_listing_load();

// The host's click routine and what it dispatches to.
void on_catalogue_click(int host_window, int control_id, int wparam, int lparam, int type_code);
void catalogue_click_adapter(int host_window, int control_id, int wparam, int lparam,
                             int type_code);
void open_theme(int card);

// One sheet display at a time, and the row cursor moves only under this lock: the sheet
// buttons hold it over their whole step (cursor reset and display) and a listing load while it
// empties the table and while it shows its first sheet, and both call show_sheet_locked. On
// the window's thread lock_sheet_display waits for the lock, and show_sheet_locked for its
// thumbnails, with the window drawn and taking no input meanwhile (rt::DrawingWait): work that
// a worker holding the lock hands to the window's thread is still carried out.
extern std::mutex sheet_display_mutex;
std::unique_lock<std::mutex> lock_sheet_display();
// Fills the five cards from the rows of the current sheet; the caller holds the lock.
void show_sheet_locked();
