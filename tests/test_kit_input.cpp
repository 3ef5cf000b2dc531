// The kit host's input, driven with real mouse and keyboard events: stacking, clicks, hover,
// keyboard focus and activation, the title bar, dragging, and a disabled window.

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include "kit/paint.h"
#include "tests/support/test_kit_support.h"

using namespace kit_test;
using test_support::click_at;
using test_support::move_to;
using test_support::press_at;
using test_support::press_key;
using test_support::release_at;

namespace {

class KitInputTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ASSERT_TRUE(attach(host));
    // A picture box with a text button over its lower 30 pixels, as a card and its caption.
    picture.CreatePictureBox({.window = hwnd, .rect = {10, 40, 100, 100},
                              .picture = png(4, 4, Qt::red)});
    button.CreateButton({.window = hwnd, .rect = {10, 110, 100, 30},
                         .text = "caption"});
  }
  kit::ExHost host;
  kit::ExPictureBox picture;
  kit::ExButton button;
};

TEST_F(KitInputTest, ClicksGoToTheTopmostControlUnderTheCursor) {
  kit::ExLabel label;
  label.CreateLabel({.window = hwnd, .rect = {200, 40, 80, 24}, .text = "l"});
  kit::EditBox edit;
  edit.CreateEdit({.window = hwnd, .rect = {200, 100, 120, 24}});
  struct Case {
    QPoint at;
    kit::ExControl* expected;  // nullptr: the background, no click
    int type;
  } cases[] = {
      {{50, 125}, &button, kit::kTextButton},        // the overlap: the later control
      {{50, 60}, &picture, kit::kPictureBoxType},    // the picture above its caption
      {{220, 50}, &label, kit::kLabelType},
      {{250, 110}, &edit, kit::kEditType},           // a real editor over its rectangle
      {{300, 250}, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
    g_clicks.clear();
    click_at(form, c.at);
    if (c.expected)
      EXPECT_EQ(clicks(), (std::vector<Call>{{hwnd, c.expected->Identity(), c.type}}));
    else
      EXPECT_TRUE(clicks().empty());
  }
}

TEST_F(KitInputTest, ZOrderMovesAControlToTheTopOrTheBottom) {
  picture.ZOrder(kit::ZPosition::kTop);
  click_at(form, {50, 125});
  picture.ZOrder(kit::ZPosition::kBottom);
  click_at(form, {50, 125});
  button.ZOrder(kit::ZPosition::kBottom);  // now under the picture again
  click_at(form, {50, 125});
  EXPECT_EQ(clicks(), (std::vector<Call>{{hwnd, picture.Identity(), kit::kPictureBoxType},
                                         {hwnd, button.Identity(), kit::kTextButton},
                                         {hwnd, picture.Identity(), kit::kPictureBoxType}}));
}

TEST_F(KitInputTest, HiddenAndDisabledControlsTakeNoClicks) {
  kit::ExButton hidden;
  hidden.CreateButton({.window = hwnd, .rect = {10, 40, 100, 100},
                       .visible = false});
  click_at(form, {50, 60});  // through the hidden button to the picture
  button.SetEnabled(false);
  click_at(form, {50, 125});  // through the disabled caption to the picture
  picture.SetVisible(false);
  click_at(form, {50, 125});  // nothing left there that takes clicks
  hidden.SetVisible(true);
  click_at(form, {50, 60});
  kit::EditBox edit;  // a disabled edit box takes neither clicks nor typing
  edit.CreateEdit({.window = hwnd, .rect = {200, 100, 120, 24}});
  edit.SetEnabled(false);
  click_at(form, {250, 110});
  test_support::press_key(form, Qt::Key_A);
  EXPECT_EQ(edit.EditText(), "");
  EXPECT_EQ(clicks(), (std::vector<Call>{{hwnd, picture.Identity(), kit::kPictureBoxType},
                                         {hwnd, picture.Identity(), kit::kPictureBoxType},
                                         {hwnd, hidden.Identity(), kit::kTextButton}}));
}

TEST_F(KitInputTest, AClickNeedsPressAndReleaseOnTheSameControl) {
  struct Case {
    QPoint press, release;
    bool clicked;
  } cases[] = {
      {{50, 125}, {50, 60}, false},   // button to picture
      {{50, 60}, {50, 125}, false},   // picture to button
      {{300, 250}, {50, 60}, false},  // background to picture
      {{50, 60}, {300, 250}, false},  // picture to background
      {{20, 125}, {100, 135}, true},  // moved within the button
  };
  for (const Case& c : cases) {
    g_clicks.clear();
    press_at(form, c.press);
    release_at(form, c.release);
    EXPECT_EQ(!clicks().empty(), c.clicked) << c.press.x() << "," << c.press.y();
  }
}

TEST_F(KitInputTest, HoverReportsEachChangeOfTheControlUnderTheCursor) {
  host.SetHoverHandler(on_hover);
  move_to(form, {300, 250});  // background to background: no change
  move_to(form, {50, 60});
  move_to(form, {60, 70});    // same control
  move_to(form, {50, 125});
  move_to(form, {50, 60});
  move_to(form, {300, 250});
  move_to(form, {310, 260});
  EXPECT_EQ(hovers(), (std::vector<Call>{{hwnd, picture.Identity(), kit::kPictureBoxType},
                                         {hwnd, button.Identity(), kit::kTextButton},
                                         {hwnd, picture.Identity(), kit::kPictureBoxType},
                                         {hwnd, 0, kit::kNone}}));
}

TEST_F(KitInputTest, NoHoverHandlerNoHoverCalls) {
  move_to(form, {50, 60});
  move_to(form, {300, 250});
  EXPECT_TRUE(hovers().empty());
  EXPECT_TRUE(clicks().empty());
}

TEST_F(KitInputTest, TabMovesTheFocusAndEnterOrSpaceActivates) {
  kit::ExPictureButton picture_button;
  picture_button.CreateButton(hwnd, 150, 40, 40, 40);
  kit::ExLabel label;  // not focusable
  label.CreateLabel({.window = hwnd, .rect = {150, 90, 40, 20}});
  kit::EditBox edit;
  edit.CreateEdit({.window = hwnd, .rect = {200, 200, 100, 24}});

  press_key(form, Qt::Key_Tab);  // the caption button
  press_key(form, Qt::Key_Return);
  press_key(form, Qt::Key_Tab);  // the picture button
  press_key(form, Qt::Key_Space);
  press_key(form, Qt::Key_Tab);  // the edit box takes its own keys
  QWidget* focus = QApplication::focusWidget();
  if (!focus) focus = test_support::widget_of(form)->focusWidget();
  ASSERT_NE(qobject_cast<QLineEdit*>(focus), nullptr);
  press_key(form, Qt::Key_Space);
  press_key(form, Qt::Key_A);
  EXPECT_EQ(edit.EditText(), " a");
  press_key(form, Qt::Key_Tab);  // round to the caption button again
  press_key(form, Qt::Key_Enter);
  press_key(form, Qt::Key_Backtab);  // back to the edit box
  press_key(form, Qt::Key_Backtab);  // and the picture button
  press_key(form, Qt::Key_Space);
  EXPECT_EQ(clicks(), (std::vector<Call>{{hwnd, button.Identity(), kit::kTextButton},
                                         {hwnd, picture_button.Identity(), kit::kPictureButtonType},
                                         {hwnd, button.Identity(), kit::kTextButton},
                                         {hwnd, picture_button.Identity(), kit::kPictureButtonType}}));
}

QPoint title_button(int width, int flags, int flag) {
  for (const kit::TitleButton& b : kit::title_buttons(width, flags))
    if (b.flag == flag) return b.rect.center();
  return {};
}

TEST_F(KitTest, TitleBarButtonsSitRightToLeftAndReportAfterTheirAction) {
  const int flags = 0x57;
  const auto buttons = kit::title_buttons(400, flags);
  ASSERT_EQ(buttons.size(), 3u);  // no maximise without flag 8
  EXPECT_EQ(buttons[0].flag, kit::kTitleClose);
  EXPECT_EQ(buttons[1].flag, kit::kTitleMinimise);
  EXPECT_EQ(buttons[2].flag, kit::kTitleExtraButton);
  EXPECT_GT(buttons[0].rect.left(), buttons[1].rect.left());
  EXPECT_GT(buttons[1].rect.left(), buttons[2].rect.left());
  for (const auto& b : buttons) EXPECT_LE(b.rect.bottom(), 30);

  kit::ExHost titled;
  kit::HostSettings settings;
  settings.title_flags = flags;
  ASSERT_TRUE(attach(titled, settings));
  click_at(form, title_button(400, flags, kit::kTitleExtraButton));
  EXPECT_TRUE(rt::is_loaded(form));  // the third button does nothing itself
  click_at(form, title_button(400, flags, kit::kTitleClose));
  EXPECT_EQ(clicks(), (std::vector<Call>{{hwnd, kit::kTitleExtraButton, kit::kTitleBarButton},
                                         {hwnd, kit::kTitleClose, kit::kTitleBarButton}}));
  EXPECT_TRUE(test_support::wait_until([&] { return !rt::is_loaded(form); }));
}

TEST_F(KitInputTest, ADisabledWindowIgnoresClicksKeysAndCloseRequests) {
  host.SetHoverHandler(on_hover);
  rt::set_window_disabled(form, true);
  click_at(form, {50, 125});
  move_to(form, {50, 60});
  press_key(form, Qt::Key_Tab);
  press_key(form, Qt::Key_Return);
  rt::request_close(form);
  EXPECT_FALSE(test_support::wait_until([&] { return !rt::is_loaded(form); }, 200));
  EXPECT_TRUE(clicks().empty());
  EXPECT_TRUE(hovers().empty());
  rt::set_window_disabled(form, false);
  click_at(form, {50, 125});
  EXPECT_EQ(clicks(), (std::vector<Call>{{hwnd, button.Identity(), kit::kTextButton}}));
}

TEST_F(KitInputTest, DraggingTheBackgroundMovesTheWindow) {
  const int left = rt::window_left(form), top = rt::window_top(form);
  QWindow* w = test_support::native_window_of(form);
  QTest::mousePress(w, Qt::LeftButton, {}, {200, 200});
  QTest::mouseMove(w, {250, 220});
  // The window moved under the cursor: the release is where the press was in the window.
  QTest::mouseRelease(w, Qt::LeftButton, {}, {200, 200});
  EXPECT_EQ(rt::window_left(form), left + 50);
  EXPECT_EQ(rt::window_top(form), top + 20);
  EXPECT_TRUE(clicks().empty());

  // Pressing on a control does not drag.
  QTest::mousePress(w, Qt::LeftButton, {}, {50, 60});
  QTest::mouseMove(w, {90, 90});
  QTest::mouseRelease(w, Qt::LeftButton, {}, {90, 90});
  EXPECT_EQ(rt::window_top(form), top + 20);
  EXPECT_EQ(rt::window_left(form), left + 50);
}

}  // namespace

namespace {

// A disabled window reports nothing, also where an edit box's own editor lies under the
// cursor or the cursor leaves the window.
TEST_F(KitInputTest, ADisabledWindowReportsNoHoverOverEditBoxesOrOnLeaving) {
  kit::EditBox edit;
  edit.CreateEdit({.window = hwnd, .rect = {200, 100, 120, 24}});
  host.SetHoverHandler(on_hover);
  move_to(form, {300, 250});
  rt::set_window_disabled(form, true);
  move_to(form, {250, 110});  // onto the editor
  move_to(form, {300, 250});
  move_to(form, {50, 60});
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(test_support::widget_of(form), &leave);
  QCoreApplication::processEvents();
  EXPECT_TRUE(hovers().empty());
  rt::set_window_disabled(form, false);
  move_to(form, {250, 110});
  EXPECT_EQ(hovers(), (std::vector<Call>{{hwnd, edit.Identity(), kit::kEditType}}));
}

}  // namespace
