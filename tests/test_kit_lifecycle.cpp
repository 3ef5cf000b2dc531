// Attaching hosts, identities, re-attaching to a new window, show and close animations.

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QWidget>

#include "tests/support/test_kit_support.h"

using namespace kit_test;
using test_support::click_at;
using test_support::grab_window;
using test_support::wait_until;

namespace {

// Drives kit hosts and controls on a live window and judges them by handles, identities, recorded
// clicks and grabbed pixels. A host is attached before controls are created, because a create on a
// window without one returns 0. Tests that need another window close the form or tear it down,
// load it again and refresh `hwnd` before attaching. The show tests look into the middle of a
// blocking call with single-shot timers, while the closing test gets its findings back through
// globals that its closing routine fills.
TEST_F(KitTest, AttachRefusesNonWindowsAndWindowsThatHaveAHost) {
  kit::ExHost first, second;
  EXPECT_FALSE(first.Attach({.window = 0}));
  EXPECT_FALSE(first.Attach({.window = hwnd + 1000}));
  EXPECT_EQ(first.window(), 0);
  EXPECT_TRUE(attach(first));
  EXPECT_EQ(first.window(), hwnd);
  EXPECT_FALSE(second.Attach({.window = hwnd}));
  // The host that already holds the window is refused as well, and the refusal must not detach it.
  EXPECT_FALSE(first.Attach({.window = hwnd}));
  EXPECT_EQ(first.window(), hwnd);  // still attached
}

TEST_F(KitTest, CreatesGiveNewIdentitiesThatIdentityAnswers) {
  kit::ExHost host;
  kit::ExLabel label;
  kit::ExButton button;
  EXPECT_EQ(label.Identity(), 0);
  EXPECT_EQ(label.CreateLabel({.window = hwnd}), 0);  // no host on the window yet
  ASSERT_TRUE(attach(host));
  const int a = label.CreateLabel({.window = hwnd, .rect = {.width = 10, .height = 10}});
  const int b = button.CreateButton({.window = hwnd, .rect = {.width = 10, .height = 10}});
  EXPECT_GT(a, 0);
  EXPECT_EQ(label.Identity(), a);
  EXPECT_EQ(button.Identity(), b);
  EXPECT_NE(a, b);
  // Creating on an object that already has a control gives it a fresh identity and the new
  // rectangle; neither earlier number is handed out again.
  const int again = label.CreateLabel({.window = hwnd, .rect = {50, 50, 10, 10}});
  EXPECT_NE(again, a);
  EXPECT_NE(again, b);
  EXPECT_EQ(label.Identity(), again);
  EXPECT_EQ(label.rect().left, 50);
}

TEST_F(KitTest, ASecondAttachShowsOnlyTheControlsCreatedSince) {
  kit::ExHost host;
  kit::ExPictureBox kept, dropped;
  ASSERT_TRUE(attach(host));
  kept.CreatePictureBox({.window = hwnd, .rect = {10, 40, 40, 40},
                         .picture = png(2, 2, Qt::red)});
  // This one is not created again after the reload, so its place has to be empty in the second
  // window.
  dropped.CreatePictureBox({.window = hwnd, .rect = {100, 40, 40, 40},
                            .picture = png(2, 2, Qt::green)});
  const int kept_first = kept.Identity();
  const int first_window = hwnd;

  rt::request_close(form);  // the window closes; its controls go with it
  ASSERT_TRUE(wait_until([&] { return !rt::is_loaded(form); }));
  // Host and control both fall back to 0 when their window goes, and the same host object can then
  // attach to the next window.
  EXPECT_EQ(host.window(), 0);
  EXPECT_EQ(dropped.Identity(), 0);

  rt::load_window(form, false);
  rt::set_window_visible(form, true);
  hwnd = rt::get_window_handle(form);
  ASSERT_NE(hwnd, first_window);
  ASSERT_TRUE(attach(host));
  EXPECT_EQ(host.window(), hwnd);
  kept.CreatePictureBox({.window = hwnd, .rect = {10, 40, 40, 40},
                         .picture = png(2, 2, Qt::red)});
  EXPECT_NE(kept.Identity(), kept_first);
  const QImage image = grab_window(form);
  EXPECT_EQ(image.pixelColor(30, 60), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(120, 60), QColor(Qt::black));
  click_at(form, {120, 60});
  click_at(form, {30, 60});
  // The first click lands where `dropped` used to be and must record nothing, so the single entry
  // is the click on `kept`, carrying the new handle and the new identity.
  EXPECT_EQ(clicks(), (std::vector<Call>{{hwnd, kept.Identity(), kit::kPictureBoxType}}));
}

TEST_F(KitTest, ShowAnimatedReturnsWhenItsAnimationHasEnded) {
  kit::ExHost host;
  rt::set_window_visible(form, false);
  ASSERT_TRUE(attach(host));
  for (int duration : {200, 350}) {
    // The previous pass left the window visible, so it is hidden again to give each animation
    // something to show.
    rt::set_window_visible(form, false);
    QElapsedTimer timer;
    timer.start();
    // The first pass leaves the duration out and so pins the default at 200 ms or more; the second
    // passes 350 explicitly.
    if (duration == 200)
      host.ShowAnimated(kit::Animation::kZoom);
    else
      host.ShowAnimated(kit::Animation::kZoom, duration);
    EXPECT_GE(timer.elapsed(), duration);
    EXPECT_LT(timer.elapsed(), duration + 5000);  // only catches a hang
    EXPECT_TRUE(rt::window_visible(form));
    EXPECT_TRUE(test_support::widget_of(form)->isVisible());
  }
}

TEST_F(KitTest, InputDuringTheShowAnimationRunsNoRoutine) {
  // The window's routines must not run before the code that asked for the animation has
  // finished setting the window up.
  kit::ExHost host;
  rt::set_window_visible(form, false);
  ASSERT_TRUE(attach(host));
  kit::ExButton button;
  button.CreateButton({.window = hwnd, .rect = {10, 40, 100, 30},
                       .text = "b"});
  // Starts true so that the test also fails if the timer never fires before ShowAnimated returns.
  bool clicked_during = true;
  QTimer::singleShot(60, [&] {
    test_support::click_at(form, QPoint(60, 55));
    clicked_during = !clicks().empty();
  });
  host.ShowAnimated(kit::Animation::kZoom);
  EXPECT_FALSE(clicked_during);
  test_support::click_at(form, QPoint(60, 55));
  // Exactly one click means the earlier one was discarded, not queued and delivered once the
  // animation had ended.
  ASSERT_EQ(clicks().size(), 1u);
  EXPECT_EQ(clicks().front().id, button.Identity());
}

TEST_F(KitTest, EditorsHideDuringTheShowAnimation) {
  kit::ExHost host;
  rt::set_window_visible(form, false);
  ASSERT_TRUE(attach(host));
  kit::EditBox edit;
  edit.CreateEdit({.window = hwnd, .rect = {10, 40, 100, 60}, .text = "a\r\nb",
                   .multi_line = true});
  auto* editor = test_support::widget_of(form)->findChild<QPlainTextEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  bool hidden_meanwhile = false;
  // 50 ms falls inside the default animation, and the lambda runs only if events are processed
  // while ShowAnimated blocks.
  QTimer::singleShot(50, [&] { hidden_meanwhile = !editor->isVisible(); });
  host.ShowAnimated(kit::Animation::kZoom);
  EXPECT_TRUE(hidden_meanwhile);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->geometry(), QRect(10, 40, 100, 60));
  EXPECT_EQ(edit.EditText(), "a\r\nb");
}

// What the closing routine saw. The -1 stays if the routine never ran, which fails the check for
// at least 200 ms.
struct Closing {
  bool window_hidden = false;
  qint64 after_ms = -1;
};
Closing g_closing;
rt::FormWindow* g_form = nullptr;
QElapsedTimer g_since_request;

// Runs as the form's closing routine. It asks both the runtime and the real widget, so a window
// hidden in only one of them does not count; a missing widget leaves `window_hidden` false.
void note_closing() {
  QWidget* widget = test_support::widget_of(*g_form);
  g_closing.window_hidden = !rt::window_visible(*g_form) && widget && !widget->isVisible();
  g_closing.after_ms = g_since_request.elapsed();
}

TEST_F(KitTest, TheCloseAnimationPlaysThenTheWindowHidesThenTheClosingRoutineRuns) {
  for (kit::Animation kind : {kit::Animation::kSwell, kit::Animation::kZoom}) {
    SCOPED_TRACE(int(kind));
    // The closing routine is put in place before the form is loaded, so each pass starts by ending
    // whatever window the fixture left.
    TearDown();
    form.on_closing = note_closing;
    g_form = &form;
    rt::load_window(form, false);
    rt::set_window_visible(form, true);
    hwnd = rt::get_window_handle(form);
    kit::ExHost host;
    ASSERT_TRUE(attach(host));
    host.SetCloseAnimation(kind);
    // Cleared before the request, or the second pass could succeed on the first one's results.
    g_closing = {};
    g_since_request.start();
    rt::request_close(form);
    ASSERT_TRUE(wait_until([&] { return !rt::is_loaded(form); }));
    EXPECT_TRUE(g_closing.window_hidden);
    EXPECT_GE(g_closing.after_ms, 200);
  }
}

}  // namespace
