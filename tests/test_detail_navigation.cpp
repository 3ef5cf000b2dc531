// Moving between previews: the buttons, the thumbnails and hovering, as the host reports them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_detail_support.h"

namespace {

using namespace detail_test;

enum class Act { Previous, Next, HoverThumbnail, ClickThumbnail, Other };

struct Step {
  Act act;
  int thumbnail;          // for the thumbnail acts
  int current;            // current_preview afterwards
  int shown;              // picture slot in the large preview afterwards, 0 for none
};

// What the host passes for a click or hover on each control kind.
void click(const kit::ExControl& control, int type_code) {
  detail_click_adapter(detail_hwnd, control.Identity(), 0, 0, type_code);
}
void hover(const kit::ExControl& control, int type_code) {
  detail_hover_adapter(detail_hwnd, control.Identity(), 0, 0, type_code);
}

void run(const Step& step) {
  switch (step.act) {
    case Act::Previous: click(*previous_preview_button, kit::kTextButton); break;
    case Act::Next: click(*next_preview_button, kit::kTextButton); break;
    case Act::HoverThumbnail: hover(*preview_thumbnails[step.thumbnail - 1], kit::kPictureBoxType); break;
    case Act::ClickThumbnail: click(*preview_thumbnails[step.thumbnail - 1], kit::kPictureBoxType); break;
    case Act::Other: break;
  }
}

void expect_state(int current, int shown, int count) {
  EXPECT_EQ(current_preview, current);
  EXPECT_EQ(preview_counter_label->LabelText(), counter(current, count));
  EXPECT_EQ(large_preview->Picture(), shown ? picture_bytes(shown) : rt::Bytes());
}

class DetailNavigation : public ::testing::Test {
 protected:
  // Pictures are numbered as their slots; `data_src` links beyond six only count.
  static void serve(const std::string& path, int data_src) {
    Page page;
    for (int k = 1; k <= 5; ++k) page.src_links.push_back(serve_picture(k));
    for (int k = 6; k < 6 + data_src; ++k) page.data_src_links.push_back(serve_picture(k));
    serve_page(path, page);
  }
};

TEST_F(DetailNavigation, ButtonsAndThumbnailsWithFourteenPreviews) {
  serve("/detail/fourteen.html", 9);
  const std::vector<Step> walk = {
      {Act::Previous, 0, 1, 1},  // previous stops at 1
      {Act::HoverThumbnail, 11, 11, 11},
      {Act::Next, 0, 12, 0},     // 12 to 14 are counted but have no picture
      {Act::Next, 0, 13, 0},
      {Act::Next, 0, 14, 0},
      {Act::Next, 0, 1, 1},      // next wraps from the last to the first
      {Act::Previous, 0, 1, 1},
      {Act::Next, 0, 2, 2},
      {Act::Next, 0, 3, 3},
      {Act::Next, 0, 4, 4},
      // A click shows the thumbnail's picture and never changes the counter.
      {Act::ClickThumbnail, 3, 4, 3},
      {Act::ClickThumbnail, 9, 4, 9},
      {Act::Next, 0, 5, 5},
      {Act::HoverThumbnail, 6, 6, 6},
      {Act::HoverThumbnail, 11, 11, 11},
      {Act::Next, 0, 12, 0},
      {Act::Previous, 0, 11, 11},
  };
  with_detail_window("/detail/fourteen.html", [&] {
    expect_state(1, 1, 14);
    for (size_t i = 0; i < walk.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      run(walk[i]);
      expect_state(walk[i].current, walk[i].shown, 14);
    }
  });
}

TEST_F(DetailNavigation, FivePreviewsCycleAndAnEmptyThumbnailStillBecomesCurrent) {
  Page page;
  page.src_links = {serve_picture(1), serve_picture(2), serve_picture(3)};
  serve_page("/detail/five.html", page);
  with_detail_window("/detail/five.html", [&] {
    for (int expected : {2, 3, 4, 5, 1, 2}) {
      click(*next_preview_button, kit::kTextButton);
      EXPECT_EQ(current_preview, expected);
    }
    hover(*preview_thumbnails[4], kit::kPictureBoxType);  // picture 5 is empty
    expect_state(5, 0, 5);
    for (int k = 6; k <= kPreviewSlots; ++k) EXPECT_FALSE(preview_thumbnails[k - 1]->created());
  });
}

TEST_F(DetailNavigation, EverythingElseChangesNothing) {
  serve("/detail/others.html", 9);
  with_detail_window("/detail/others.html", [&] {
    hover(*preview_thumbnails[2], kit::kPictureBoxType);
    expect_state(3, 3, 14);
    struct Event {
      const char* what;
      int identity;
      int type_code;
    } events[] = {
        {"background", 0, kit::kNone},
        {"large preview", large_preview->Identity(), kit::kPictureBoxType},
        {"counter label", preview_counter_label->Identity(), kit::kLabelType},
        {"resource label", resource_info_label->Identity(), kit::kLabelType},
        {"address box", address_box->Identity(), kit::kEditType},
        {"introduction box", introduction_box->Identity(), kit::kEditType},
        {"title-bar button", 1, kit::kTitleBarButton},
        // A button's identity with a type code that is not a button's.
        {"next button as a picture box", next_preview_button->Identity(), kit::kPictureBoxType},
        {"thumbnail as a button", preview_thumbnails[5]->Identity(), kit::kTextButton},
        {"unknown identity", 987654, kit::kTextButton},
    };
    for (const Event& e : events) {
      SCOPED_TRACE(e.what);
      detail_click_adapter(detail_hwnd, e.identity, 0, 0, e.type_code);
      detail_hover_adapter(detail_hwnd, e.identity, 0, 0, e.type_code);
      expect_state(3, 3, 14);
    }
    // Hovering a button, then leaving for the background, restores nothing either.
    hover(*next_preview_button, kit::kTextButton);
    expect_state(3, 3, 14);
  });
}

}  // namespace
