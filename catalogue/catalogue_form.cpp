// The start window's form, the catalogue's globals and the created event.

#include <random>

#include "catalogue/catalogue.h"
#include "resources/pictures.h"
#include "resources/texts.h"
#include "runtime/net_zone.h"
#include "runtime/window.h"
#include "shared/globals.h"
#include "shared/placeholders.h"

using rt::ControlKind;

// Holds the state that the start window's click, listing and sheet code share, and describes the
// window as a form of named placeholders. When the window is created, it is hidden while the store
// address is settled, a random background is picked and the kit's controls are built in place of
// the placeholders. Page and sheet start at 1 before it is shown again. The address comes first
// because the page prefix is built from it.
int catalogue_hwnd = 0;
kit::ExHost* catalogue_host = nullptr;
// The click and sheet code index these by card number, 1 to 5, hence six elements.
kit::ExPictureBox* card_pictures[6] = {};
rt::Bytes card_picture_bytes[6];
kit::ExButton* card_captions[6] = {};
// The click routine dereferences these without a null check, so they must be set before the first
// click arrives.
kit::ExButton *previous_page_button = nullptr, *next_page_button = nullptr,
              *previous_sheet_button = nullptr, *next_sheet_button = nullptr,
              *jump_button = nullptr;
kit::ExLabel *sheet_label = nullptr, *page_label = nullptr, *newest_listing_label = nullptr,
             *popular_listing_label = nullptr, *front_listing_label = nullptr;
kit::ExPictureButton *front_listing_button = nullptr, *popular_listing_button = nullptr,
                     *newest_listing_button = nullptr;
kit::EditBox* page_box = nullptr;

// Atomic, as is current_sheet, because the listing worker reads both while clicks on the window's
// thread write them.
std::atomic<SheetDirection> sheet_direction{SheetDirection::kNone};
int current_page = 0;
// Runs from 1 to 6 and selects the rows: card 2 of sheet 3 is row (3 - 1) * 5 + 1 = 11.
std::atomic<int> current_sheet{0};
rt::Text page_url, page_url_prefix, page_url_suffix;

// Its current selection doubles as the sheet display's row cursor, so code that moves it or
// empties the table holds sheet_display_mutex.
rt::ListTable catalogue_table(5);

// Texts are put in by apply_catalogue_form_texts (see catalogue.h).
rt::FormWindow catalogue_window{
    50,
    50,
    706,
    627,
    {},
    {
        {"图片框1", ControlKind::PictureBox, 11, 34, 224, 288, {}},
        {"图片框2", ControlKind::PictureBox, 243, 34, 224, 288, {}},
        {"图片框3", ControlKind::PictureBox, 475, 34, 224, 288, {}},
        {"图片框4", ControlKind::PictureBox, 11, 330, 224, 288, {}},
        {"图片框5", ControlKind::PictureBox, 243, 330, 224, 288, {}},
        {"按钮1", ControlKind::Button, 11, 290, 224, 32, {}},
        {"按钮2", ControlKind::Button, 243, 290, 224, 32, {}},
        {"按钮3", ControlKind::Button, 475, 290, 224, 32, {}},
        {"按钮4", ControlKind::Button, 11, 586, 224, 32, {}},
        {"按钮5", ControlKind::Button, 243, 586, 224, 32, {}},
        {"图形按钮_新品推荐", ControlKind::PictureButton, 475, 328, 80, 72, {}},
        {"图形按钮_热门排行", ControlKind::PictureButton, 563, 328, 80, 72, {}},
        {"图形按钮_首页", ControlKind::PictureButton, 651, 352, 48, 48, {}},
        {"标签_新品推荐", ControlKind::Label, 475, 408, 80, 24, {}},
        {"标签_热门排行", ControlKind::Label, 563, 408, 80, 24, {}},
        {"标签_首页", ControlKind::Label, 651, 408, 48, 24, {}},
        {"按钮_上一张", ControlKind::Button, 483, 464, 64, 32, {}},
        {"按钮_下一张", ControlKind::Button, 627, 464, 72, 32, {}},
        {"标签_当前张数", ControlKind::Label, 488, 502, 144, 32, {}},
        {"标签_当前页码", ControlKind::Label, 491, 542, 56, 24, {}},
        // A label in the form, whatever its name: the kit lays an edit box over it.
        {"编辑框_当前页码", ControlKind::Label, 563, 544, 24, 24, {}},
        {"按钮_跳转", ControlKind::Button, 611, 539, 72, 32, {}},
        {"按钮_上一页", ControlKind::Button, 491, 586, 72, 30, {}},
        {"按钮_下一页", ControlKind::Button, 611, 586, 72, 30, {}},
        // Beyond the window's right edge: never on screen, only its rows are used.
        {"超级列表框1", ControlKind::Table, 752, 144, 100, 100, {}},
    },
    on_catalogue_created,
    nullptr,
};

void apply_catalogue_form_texts() {
  static const FormText kTexts[] = {
      {"标签_新品推荐", &txt::form_newest},       {"标签_热门排行", &txt::form_popular},
      {"标签_首页", &txt::form_front},            {"按钮_上一张", &txt::form_previous_sheet},
      {"按钮_下一张", &txt::form_next_sheet},     {"标签_当前张数", &txt::form_sheet_label},
      {"标签_当前页码", &txt::form_page_label},   {"编辑框_当前页码", &txt::form_page_box},
      {"按钮_跳转", &txt::form_jump},             {"按钮_上一页", &txt::form_previous_page},
      {"按钮_下一页", &txt::form_next_page},
  };
  apply_form_texts(catalogue_window, txt::catalogue_title, kTexts);
}

namespace {
// A static inside the function is built on first use, so it does not depend on the order in which
// files initialise their globals.
rt::Text& store_address_override() {
  static rt::Text address;
  return address;
}
}  // namespace

// Tests point the program at their own store; declared only in the tests' support header.
void use_store_base_url_for_tests(const rt::Text& address) { store_address_override() = address; }

rt::Text store_address_setting() {
  if (!store_address_override().empty()) return store_address_override();
  return STORE_BASE_URL;
}

void on_catalogue_created() {
  rt::set_window_visible(catalogue_window, false);
  // Later addresses are built from this copy, so an override must be set before the window is
  // created.
  store_base_url = store_address_setting();
  rt::register_store_address(store_base_url);
  // Team choice: until a sort button has been used, the page buttons and the jump page
  // through the front listing ("/compound?page=N"), not through an address of the number alone.
  page_url_prefix = store_base_url + txt::path_page_prefix;
  // A sort button fills this in. The front listing's button passes no suffix and leaves prefix and
  // suffix as they were.
  page_url_suffix.clear();
  rt::set_window_width(catalogue_window, 709);
  rt::set_window_height(catalogue_window, 627);
  std::mt19937 generator(std::random_device{}());
  // Both bounds are included, so exactly one k in the loop below matches and one picture is
  // loaded.
  background_index = std::uniform_int_distribution<int>(1, 6)(generator);
  for (int k = 1; k <= 6; ++k)
    if (background_index == k) background_picture = res::builtin_background(k);
  hide_catalogue_placeholders();
  build_catalogue_controls();
  // Forward starts a sheet one row past the cursor: from -1, where an emptied table leaves it,
  // that is row 0.
  sheet_direction = SheetDirection::kForward;
  current_page = 1;
  current_sheet = 1;
  rt::set_window_visible(catalogue_window, true);
}

// Names every control of the form except the table, which lies outside the visible area. A
// placeholder added to the form must be added here too.
void hide_catalogue_placeholders() {
  static const char* const kPlaceholders[] = {
      "图片框1",         "图片框2",       "图片框3",       "图片框4",
      "图片框5",         "按钮1",         "按钮2",         "按钮3",
      "按钮4",           "按钮5",         "按钮_上一页",   "按钮_下一页",
      "按钮_上一张",     "按钮_下一张",   "标签_当前页码", "标签_当前张数",
      "标签_热门排行",   "标签_首页",     "标签_新品推荐", "图形按钮_首页",
      "图形按钮_热门排行", "图形按钮_新品推荐", "编辑框_当前页码", "按钮_跳转",
  };
  hide_placeholders(catalogue_window, kPlaceholders);
}
