// Waiting on the window's thread while the windows stay drawn and take no input.
//
// Input that the window system queues (a real mouse and keyboard) stays in Qt's queue, as
// the local loops run with ExcludeUserInputEvents, and is delivered when the normal loop
// resumes. Input that is delivered at once, bypassing that queue (synthetic input, a nested
// loop that handles every event), is caught by an application event filter and posted again,
// in order, when the last wait ends.

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "runtime/window.h"
#include "runtime/window_impl.h"

namespace rt {
namespace {

bool is_held_input(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      return true;
    default:
      return false;
  }
}

struct HeldInput {
  QPointer<QObject> receiver;
  std::unique_ptr<QEvent> event;
};

// Window thread only.
class InputHolder : public QObject {
 public:
  std::vector<HeldInput> held;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    // The receiver is looked at before the event: events that other threads post (the
    // hand-off's wake-ups) go to other objects, and Qt hands them over in code that the
    // thread checker cannot see.
    if (!receiver->isWidgetType() && !receiver->isWindowType()) return false;
    if (!is_form_window_object(receiver) || !is_held_input(event->type())) return false;
    held.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
    return true;
  }
};

int g_depth = 0;
InputHolder* g_holder = nullptr;

void begin_wait() {
  if (g_depth++ > 0) return;
  if (!g_holder) g_holder = new InputHolder;
  QCoreApplication::instance()->installEventFilter(g_holder);
}

void end_wait() {
  if (--g_depth > 0) return;
  QCoreApplication::instance()->removeEventFilter(g_holder);
  std::vector<HeldInput> held;
  held.swap(g_holder->held);
  for (HeldInput& input : held)
    if (input.receiver) QCoreApplication::postEvent(input.receiver, input.event.release());
}

bool active_here() { return QCoreApplication::instance() && on_window_thread(); }

}  // namespace

bool window_thread_waiting() { return g_depth > 0; }

DrawingWait::DrawingWait() {
  if (active_here()) begin_wait();
}

DrawingWait::~DrawingWait() {
  if (active_here()) end_wait();
}

void DrawingWait::keep_drawing(int wait_ms) {
  if (!active_here()) {
    if (wait_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
    return;
  }
  if (wait_ms <= 0) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(wait_ms, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void wait_drawing(const std::function<bool()>& done) {
  DrawingWait wait;
  while (!done()) wait.keep_drawing(5);
}

}  // namespace rt
