// The click routine's listing, page and jump buttons: the state they leave and the address
// each one loads, from a fresh start (before any sort button) onwards.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/catalogue_support.h"

using namespace catalogue_test;

namespace {

enum class Press { Front, Newest, Popular, PreviousPage, NextPage, Jump };

struct Step {
  Press press;
  const char* typed;  // typed into the page box before the click (nullptr: nothing)
  const char* target; // the listing address the click loads
  int page;
  const char* box;
};

const kit::ExControl& control_of(Press press) {
  switch (press) {
    case Press::Front: return *front_listing_button;
    case Press::Newest: return *newest_listing_button;
    case Press::Popular: return *popular_listing_button;
    case Press::PreviousPage: return *previous_page_button;
    case Press::NextPage: return *next_page_button;
    case Press::Jump: return *jump_button;
  }
  return *jump_button;
}

// One walk through the buttons; the order matters, since the prefix and suffix that the page
// buttons use are those of the sort button used last.
const Step kWalk[] = {
    // Before any sort button the pages are those of the front listing.
    {Press::NextPage, nullptr, "/compound?page=2", 2, "2"},
    {Press::Jump, "99", "/compound?page=1", 1, "1"},
    {Press::Front, nullptr, "/compound", 1, "1"},
    {Press::NextPage, nullptr, "/compound?page=2", 2, "2"},
    {Press::Newest, nullptr, "/compound?page=1&sort=New", 1, "1"},
    {Press::NextPage, nullptr, "/compound?page=2&sort=New", 2, "2"},
    {Press::Jump, "7", "/compound?page=7&sort=New", 7, "7"},
    {Press::NextPage, nullptr, "/compound?page=8&sort=New", 8, "8"},
    {Press::PreviousPage, nullptr, "/compound?page=7&sort=New", 7, "7"},
    {Press::PreviousPage, nullptr, "/compound?page=6&sort=New", 6, "6"},
    // Typed text is read by the jump only: the page buttons start from the current page.
    {Press::NextPage, "25", "/compound?page=7&sort=New", 7, "7"},
    {Press::Popular, nullptr, "/compound?page=1&sort=Hot", 1, "1"},
    {Press::PreviousPage, nullptr, "/compound?page=1&sort=Hot", 1, "1"},  // page 0 wraps
    {Press::Jump, "30", "/compound?page=30&sort=Hot", 30, "30"},
    {Press::NextPage, nullptr, "/compound?page=1&sort=Hot", 1, "1"},  // page 31 wraps
    {Press::Jump, "31", "/compound?page=1&sort=Hot", 1, "1"},
    {Press::Jump, "0", "/compound?page=1&sort=Hot", 1, "1"},
    {Press::Jump, "-3", "/compound?page=1&sort=Hot", 1, "1"},
    {Press::Jump, "abc", "/compound?page=1&sort=Hot", 1, "1"},
    {Press::Jump, " 12", "/compound?page=12&sort=Hot", 12, "12"},
    // After the front listing the pages are those of the sort button used last.
    {Press::Front, nullptr, "/compound", 1, "1"},
    {Press::NextPage, nullptr, "/compound?page=2&sort=Hot", 2, "2"},
};

TEST(CatalogueClick, ListingPageAndJumpButtonsLoadTheirAddresses) {
  auto& store = program_store();
  bool backward = false;
  for (const auto& step : kWalk) {
    SCOPED_TRACE(testing::Message() << "to " << step.target << " typed "
                                    << (step.typed ? step.typed : "-"));
    // Leave the window on sheet 2, in either direction, so that every branch shows that it
    // goes back to sheet 1 and keeps the direction.
    click(*next_sheet_button);
    if ((backward = !backward)) {
      click(*next_sheet_button);
      click(*previous_sheet_button);
    }
    const SheetDirection previous_direction = sheet_direction;
    ASSERT_EQ(current_sheet, 2);
    if (step.typed) page_box->EditText(step.typed);
    store.clear_log();

    click(control_of(step.press));
    // The click itself sets the state; the load runs on afterwards.
    EXPECT_EQ(current_page, step.page);
    EXPECT_EQ(current_sheet, 1);
    EXPECT_EQ(sheet_label->LabelText(), sheet_counter(1));
    EXPECT_EQ(page_box->EditText(), step.box);
    EXPECT_EQ(sheet_direction, previous_direction);

    ASSERT_TRUE(wait_for_loads());
    EXPECT_EQ(listing_targets(store), std::vector<std::string>{step.target});
  }
}

// A burst of page clicks runs its loads one after another, in click order, and ends on the
// page asked for last.
TEST(CatalogueClick, ABurstOfPageClicksEndsOnTheLastPage) {
  auto& store = program_store();
  click(*popular_listing_button);
  ASSERT_TRUE(wait_for_loads());
  store.clear_log();
  for (int page = 2; page <= 5; ++page) {
    Card only{"/theme/p" + std::to_string(page), "第" + std::to_string(page) + "页", "", "免费"};
    store.route("/compound?page=" + std::to_string(page) + "&sort=Hot",
                {.body = listing_page({only}), .delay_ms = 60});
  }
  for (int i = 0; i < 4; ++i) click(*next_page_button);
  ASSERT_TRUE(wait_for_loads());
  EXPECT_EQ(listing_targets(store),
            (std::vector<std::string>{"/compound?page=2&sort=Hot", "/compound?page=3&sort=Hot",
                                      "/compound?page=4&sort=Hot", "/compound?page=5&sort=Hot"}));
  ASSERT_EQ(rt::list_row_count(catalogue_table), 1);
  EXPECT_EQ(rt::list_get_cell_text(catalogue_table, 0, 1), "/theme/p5");
  EXPECT_EQ(card_captions[1]->ButtonText(), caption_of(rt::from_utf8("第5页"), txt::free_charge));
  store.clear_routes();
}

}  // namespace
