// The top-level widget of a loaded form window, and its close sequence.

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QTimer>

#include "runtime/window_impl.h"
#include "runtime/window_instance.h"

namespace rt {
namespace {

bool is_input_event(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
      return true;
    default:
      return false;
  }
}

void run_close_sequence(int handle) {
  auto inst = find_handle(handle);
  if (!inst || !inst->widget) return;
  if (inst->creating || window_thread_waiting()) {
    // A close that arrives while the created event runs (its show animation handles events)
    // waits until the window has been set up, and one that arrives while the window's thread
    // waits (for a read, a lock) until that wait has ended; a window disabled meanwhile
    // refuses it.
    QTimer::singleShot(10, qApp, [handle] { run_close_sequence(handle); });
    return;
  }
  {
    std::lock_guard lock(window_registry_mutex());
    if (inst->disabled) {
      inst->closing = false;
      return;
    }
  }
  if (inst->delegate) inst->delegate->before_hide_on_close();
  if (!inst->widget) return;
  inst->widget->hide();
  {
    std::lock_guard lock(window_registry_mutex());
    inst->visible = false;
  }
  if (inst->form && inst->form->on_closing) inst->form->on_closing();
  destroy_instance(inst);
}

}  // namespace

FormWidget::FormWidget(int handle)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), handle_(handle) {
  setAttribute(Qt::WA_TranslucentBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void FormWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (delegate) delegate->paint(painter);
}

bool FormWidget::event(QEvent* event) {
  const bool input = is_input_event(event->type());
  if (input && !isEnabled()) return true;  // a disabled window takes no input
  if (event->type() == QEvent::Move) {
    if (auto inst = find_handle(handle_)) {
      std::lock_guard lock(window_registry_mutex());
      inst->left = x();
      inst->top = y();
    }
  }
  if (delegate && event->type() != QEvent::Paint && delegate->window_event(event)) return true;
  return QWidget::event(event);
}

void FormWidget::closeEvent(QCloseEvent* event) {
  // The close is carried out by begin_close, outside this handler, so the animation's
  // local loop does not run inside Qt's close handling.
  event->ignore();
  begin_close(handle_);
}

void begin_close(int handle) {
  auto inst = find_handle(handle);
  if (!inst || inst->closing) return;
  {
    std::lock_guard lock(window_registry_mutex());
    if (inst->disabled) return;  // a disabled window refuses every close request
  }
  inst->closing = true;
  QTimer::singleShot(0, qApp, [handle] { run_close_sequence(handle); });
}

}  // namespace rt
