// The window runtime: loading forms, settings from any thread, closing, clipboard, message box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <thread>

#include "runtime/window.h"
#include "runtime/window_native.h"
#include "tests/support/ui.h"
#include "tests/support/wait.h"

using test_support::wait_until;
using test_support::widget_of;

namespace {

// The controls reach far outside the 300 by 200 window, such as the button at left 611, so reading
// their rectangles back also shows that nothing clips them to it.
rt::FormWindow make_form() {
  rt::FormWindow form{50, 60, 300, 200, rt::from_utf8("主题详情："), {}};
  form.controls = {
      {"图片框1", rt::ControlKind::PictureBox, 11, 34, 224, 288, "", true},
      {"按钮_下一页", rt::ControlKind::Button, 611, 586, 72, 30, rt::from_utf8("下一页"), true},
      {"超级列表框1", rt::ControlKind::Table, 752, 144, 100, 100, "", true},
  };
  return form;
}

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_support::init_ui_runtime(); }
  void TearDown() override {
    // A disabled window refuses to close, so it is enabled first. The close may finish after the
    // request returns, and the form has to outlive its window, so the wait comes before the
    // fixture is destroyed.
    if (rt::is_loaded(form)) {
      rt::set_window_disabled(form, false);
      rt::request_close(form);
      wait_until([&] { return !rt::is_loaded(form); });
    }
  }
  rt::FormWindow form = make_form();
};

TEST_F(WindowTest, SettingsFromAWorkerLandInOrderAndReadBackAtOnce) {
  rt::load_window(form, false);
  ASSERT_TRUE(rt::is_loaded(form));
  std::atomic<bool> done{false};
  // A plain vector is enough: only the worker writes it, and it is read after the join.
  std::vector<std::string> mismatches;
  std::thread worker([&] {
    auto check = [&](bool ok, const char* what) {
      if (!ok) mismatches.push_back(what);
    };
    rt::process_events();  // returns at once off the window's thread
    rt::set_window_visible(form, false);
    check(!rt::window_visible(form), "hidden");
    rt::set_window_left(form, 123);
    check(rt::window_left(form) == 123, "left");
    rt::set_window_top(form, 77);
    check(rt::window_top(form) == 77, "top");
    rt::set_window_width(form, 709);
    check(rt::window_width(form) == 709, "width");
    rt::set_window_height(form, 627);
    check(rt::window_height(form) == 627, "height");
    for (const char* title : {"one", "two", "正在努力加载"}) {
      rt::set_window_title(form, rt::from_utf8(title));
      check(rt::window_title(form) == rt::from_utf8(title), title);
    }
    rt::set_window_disabled(form, true);
    check(rt::window_disabled(form), "disabled");
    rt::set_window_visible(form, true);
    check(rt::window_visible(form), "shown");
    done = true;
  });
  // The setters wait for this thread, so it has to handle events until the worker is done; joining
  // first would leave both waiting on each other.
  EXPECT_TRUE(wait_until([&] { return done.load(); }));
  worker.join();
  // front() is evaluated only when the check fails, so never on an empty vector.
  EXPECT_TRUE(mismatches.empty()) << mismatches.front();
  QWidget* w = widget_of(form);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->geometry(), QRect(123, 77, 709, 627));
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("正在努力加载"));
  EXPECT_FALSE(w->isEnabled());
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(w->testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_EQ(w->minimumSize(), w->maximumSize());  // not resizable
}

TEST_F(WindowTest, HiddenControlsKeepTheirRectanglesAndUnknownNamesReadZero) {
  rt::load_window(form, false);
  rt::set_control_visible(form, "图片框1", false);
  rt::set_control_visible(form, "按钮_下一页", false);
  struct Case {
    const char* name;
    int left, top, width, height;
    bool visible;
  } cases[] = {
      {"图片框1", 11, 34, 224, 288, false},
      {"按钮_下一页", 611, 586, 72, 30, false},
      {"超级列表框1", 752, 144, 100, 100, true},
      {"no such control", 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rt::control_left(form, c.name), c.left);
    EXPECT_EQ(rt::control_top(form, c.name), c.top);
    EXPECT_EQ(rt::control_width(form, c.name), c.width);
    EXPECT_EQ(rt::control_height(form, c.name), c.height);
    EXPECT_EQ(rt::control_visible(form, c.name), c.visible);
  }
  rt::set_control_visible(form, "no such control", true);  // ignored
  EXPECT_FALSE(rt::control_visible(form, "no such control"));
}

// The closing routine's view of the window, and the order of the events.
std::vector<std::string> g_events;
// The event routines take no arguments and reach the form through this pointer, so a test sets it
// before loading. It is valid only while the test that owns the form runs.
rt::FormWindow* g_form = nullptr;

void record_created() {
  g_events.push_back("created");
  // Some code of the window closes it later, as the user would.
  QTimer::singleShot(20, [] { rt::request_close(*g_form); });
}

void record_closing() {
  QWidget* w = widget_of(*g_form);
  // Both the runtime's flag and the widget itself count; either one still showing gives "1".
  g_events.push_back(std::string("closing visible=") +
                     (rt::window_visible(*g_form) || (w && w->isVisible()) ? "1" : "0"));
}

TEST_F(WindowTest, ModalLoadReturnsAfterCloseWithTheClosingRoutineRunAfterTheHide) {
  g_events.clear();
  g_form = &form;
  form.on_created = record_created;
  form.on_closing = record_closing;
  // Blocks until the window has closed, so the close must be queued from the created event, before
  // this call can return.
  rt::load_window(form, true);
  g_events.push_back("returned");
  EXPECT_EQ(g_events, (std::vector<std::string>{"created", "closing visible=0", "returned"}));
  EXPECT_FALSE(rt::is_loaded(form));
  EXPECT_EQ(rt::get_window_handle(form), 0);
  EXPECT_EQ(rt::window_width(form), 0);
}

// A close asked for while the created event still handles events (as its show animation
// does) waits until the event has ended; if the window is disabled by then, it is refused.
void created_then_asked_to_close(bool disable_at_end) {
  g_events.push_back("created");
  rt::request_close(*g_form);
  // Handling events for 100 ms gives the close request time to run too early; if it did, "closing"
  // would be logged before "created ends".
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  g_events.push_back("created ends");
  if (disable_at_end) rt::set_window_disabled(*g_form, true);
}

TEST_F(WindowTest, ACloseDuringTheCreatedEventWaitsForItsEnd) {
  g_events.clear();
  g_form = &form;
  form.on_created = [] { created_then_asked_to_close(false); };
  form.on_closing = record_closing;
  rt::load_window(form, true);
  EXPECT_EQ(g_events,
            (std::vector<std::string>{"created", "created ends", "closing visible=0"}));

  g_events.clear();
  form.on_created = [] { created_then_asked_to_close(true); };
  // Not modal this time: the close is refused, so a modal load would not return. TearDown later
  // enables the window and closes it.
  rt::load_window(form, false);
  EXPECT_FALSE(wait_until([&] { return !rt::is_loaded(form); }, 300));
  EXPECT_EQ(g_events, (std::vector<std::string>{"created", "created ends"}));
}

TEST_F(WindowTest, EachLoadIsAFreshInstanceWithANewHandle) {
  rt::load_window(form, false);
  const int first = rt::get_window_handle(form);
  EXPECT_GT(first, 0);
  rt::set_window_title(form, "changed");
  rt::set_window_width(form, 400);
  rt::request_close(form);
  ASSERT_TRUE(wait_until([&] { return !rt::is_loaded(form); }));
  EXPECT_EQ(rt::window_widget(first), nullptr);

  rt::load_window(form, false);
  // Handles grow from load to load, so the first one cannot come to mean the second window.
  EXPECT_GT(rt::get_window_handle(form), first);
  // The title "changed" and the width 400 belonged to the first instance; the new one starts from
  // the form's own values, here width 300 and left 50.
  EXPECT_EQ(rt::window_title(form), form.title);
  EXPECT_EQ(rt::window_width(form), 300);
  EXPECT_EQ(rt::window_left(form), 50);
}

TEST_F(WindowTest, ADisabledWindowRefusesCloseRequestsUntilEnabled) {
  rt::load_window(form, false);
  rt::set_window_disabled(form, true);
  // Two routes to a close are tried, the runtime's request and the widget's own close; the
  // disabled state has to stop both.
  rt::request_close(form);
  widget_of(form)->close();  // the window manager's close request
  EXPECT_FALSE(wait_until([&] { return !rt::is_loaded(form); }, 300));
  rt::set_window_disabled(form, false);
  rt::request_close(form);
  EXPECT_TRUE(wait_until([&] { return !rt::is_loaded(form); }));
}

TEST_F(WindowTest, ClipboardFromAWorkerHoldsTheTextAsUnicode) {
  const rt::Text address = rt::from_utf8("http://127.0.0.1/下载/主题.zip");
  std::atomic<bool> done{false};
  std::thread worker([&] {
    rt::set_clipboard_text(address);
    done = true;
  });
  EXPECT_TRUE(wait_until([&] { return done.load(); }));
  worker.join();
  // The address is read back twice, through Qt as Unicode and through the runtime as its own text,
  // so a wrong conversion in either direction shows.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("http://127.0.0.1/下载/主题.zip"));
  EXPECT_EQ(rt::clipboard_text(), address);
}

TEST_F(WindowTest, MessageBoxReturnsWhenTheUserClosesIt) {
  const int before = test_support::message_box_count();
  // Arranged beforehand, since message_box holds this thread until the box is closed.
  test_support::close_message_box_soon();
  rt::message_box(rt::from_utf8("您还没有安装迅雷"), rt::kMessageBoxInformation, rt::from_utf8("提示"));
  EXPECT_EQ(test_support::message_box_count(), before + 1);
  EXPECT_EQ(test_support::last_message_box_text(), rt::from_utf8("您还没有安装迅雷"));
  EXPECT_EQ(test_support::last_message_box_title(), rt::from_utf8("提示"));
  EXPECT_EQ(test_support::last_message_box_style(), 0x40);
}

TEST_F(WindowTest, MessageBoxFromAWorkerIsShownOnTheWindowThread) {
  std::atomic<bool> done{false};
  test_support::close_message_box_soon();
  std::thread worker([&] {
    rt::message_box("hello", rt::kMessageBoxInformation, "title");
    done = true;
  });
  // The worker stays inside message_box until the box is closed, so this thread must keep handling
  // events to show it.
  EXPECT_TRUE(wait_until([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(test_support::last_message_box_text(), "hello");
}

// Records the types of the input events that reach a widget.
class InputLog : public QObject {
 public:
  // Watches this widget alone; events delivered to its children are not logged.
  explicit InputLog(QWidget* widget) { widget->installEventFilter(this); }
  std::vector<QEvent::Type> types;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        types.push_back(event->type());
        break;
      default:
        break;
    }
    // False lets the event go on to the widget, so logging changes nothing in its handling.
    return false;
  }
};

// While the window's thread waits, its timers run, work handed to it is done and the window
// is drawn; a click, a key and a close request made meanwhile wait for the end of the wait,
// and the input then arrives in the order it was made.
TEST_F(WindowTest, AWaitOnTheWindowThreadDrawsAndHoldsInputUntilItEnds) {
  rt::load_window(form, false);
  QWidget* widget = widget_of(form);
  ASSERT_NE(widget, nullptr);
  InputLog log(widget);
  std::atomic<bool> handed_done{false};
  bool drawn = false;  // painted with the title that the worker had set
  test_support::PaintSpy spy(widget, [&] { drawn |= widget->windowTitle() == "drawn"; });
  std::thread worker;
  int ticks = 0;
  size_t input_during = 0;
  QTimer timer;
  timer.setInterval(50);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    // Assigned on the first tick alone; assigning to a thread that is still joinable would end the
    // program.
    if (ticks == 1) worker = std::thread([&] {
      rt::set_window_title(form, "drawn");  // waits for the window's thread
      handed_done = true;
    });
    if (ticks == 2) {
      test_support::click_at(form, QPoint(20, 20));
      test_support::press_key(form, Qt::Key_A);
      rt::request_close(form);
    }
    // Sampling starts a tick after the input was made, about 50 ms, so input let through too early
    // has time to show up in the log.
    if (ticks >= 3) input_during = std::max(input_during, log.types.size());
  });
  timer.start();
  QElapsedTimer elapsed;
  elapsed.start();
  // Five ticks at 50 ms take about 250 ms; the 10 second limit ends the wait if the window is
  // never drawn with the new title.
  rt::wait_drawing([&] { return (ticks >= 5 && drawn) || elapsed.elapsed() > 10000; });
  // The timer would otherwise go on firing during the waits below.
  timer.stop();
  // Once drawn is true the title call has been served, so the worker needs nothing more from this
  // thread.
  worker.join();

  EXPECT_GE(ticks, 5);
  EXPECT_TRUE(drawn);
  EXPECT_EQ(widget->windowTitle(), "drawn");
  EXPECT_EQ(input_during, 0u);
  EXPECT_TRUE(rt::is_loaded(form));
  const std::vector<QEvent::Type> in_order = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                              QEvent::KeyPress, QEvent::KeyRelease};
  // Handling events here releases the held input. Waiting for at least four and then comparing the
  // whole list also catches an extra or misplaced event.
  EXPECT_TRUE(wait_until([&] { return log.types.size() >= in_order.size(); }));
  EXPECT_EQ(log.types, in_order);
  EXPECT_TRUE(wait_until([&] { return !rt::is_loaded(form); }));
}

TEST_F(WindowTest, StartWindowMessageLoopReturnsWhenItCloses) {
  // A local form, which TearDown does not look after, so it has to close itself.
  rt::FormWindow start = make_form();
  g_form = &start;
  start.on_created = [] {
    rt::set_window_visible(*g_form, true);
    QTimer::singleShot(20, [] { rt::request_close(*g_form); });
  };
  rt::load_start_window(start);
  // The load returns with the window still open; the close queued for 20 ms later is left to the
  // message loop, which then ends with 0.
  EXPECT_TRUE(rt::window_visible(start));
  EXPECT_EQ(rt::run_message_loop(), 0);
  EXPECT_FALSE(rt::is_loaded(start));
}

}  // namespace
