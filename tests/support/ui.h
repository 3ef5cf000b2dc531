#pragma once
// Driving form windows in tests as a user would: real mouse and keyboard events through the
// window system's path (so hit-testing, child editors, modality and disabled windows behave
// as on screen), grabbing a window's pixels, and answering message boxes.
//
// Everything here runs on the window's thread (the test's main thread).

#include <QApplication>
#include <QImage>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>

#include "runtime/text.h"
#include "runtime/window.h"
#include "runtime/window_native.h"

namespace test_support {

// Starts the runtime once per test executable (an application object on this thread).
inline void init_ui_runtime() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) rt::init_runtime(argc, argv);
}

inline QWidget* widget_of(const rt::FormWindow& window) {
  return rt::window_widget(rt::get_window_handle(window));
}

// The window system's window of a loaded form window (created if it has none yet).
inline QWindow* native_window_of(const rt::FormWindow& window) {
  QWidget* widget = widget_of(window);
  if (!widget) return nullptr;
  if (!widget->windowHandle()) widget->winId();
  return widget->windowHandle();
}

inline void press_at(const rt::FormWindow& window, QPoint pos) {
  if (QWindow* w = native_window_of(window)) QTest::mousePress(w, Qt::LeftButton, {}, pos);
}

inline void release_at(const rt::FormWindow& window, QPoint pos) {
  if (QWindow* w = native_window_of(window)) QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
}

inline void click_at(const rt::FormWindow& window, QPoint pos) {
  if (QWindow* w = native_window_of(window)) QTest::mouseClick(w, Qt::LeftButton, {}, pos);
}

// A mouse move with no button held (hover).
inline void move_to(const rt::FormWindow& window, QPoint pos) {
  if (QWindow* w = native_window_of(window)) QTest::mouseMove(w, pos);
}

inline void press_key(const rt::FormWindow& window, Qt::Key key,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  if (QWindow* w = native_window_of(window)) QTest::keyClick(w, key, modifiers);
}

// The window as drawn now, children (edit boxes) included.
inline QImage grab_window(const rt::FormWindow& window) {
  QWidget* widget = widget_of(window);
  if (!widget) return {};
  QCoreApplication::processEvents();
  return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Calls `seen` each time `widget` is about to be painted.
class PaintSpy : public QObject {
 public:
  PaintSpy(QWidget* widget, std::function<void()> seen) : widget_(widget), seen_(std::move(seen)) {
    widget_->installEventFilter(this);
  }
  ~PaintSpy() override {
    if (widget_) widget_->removeEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) seen_();
    return false;
  }

 private:
  QPointer<QWidget> widget_;
  std::function<void()> seen_;
};

// Closes the next message box as a user would (a click on its OK button), from a timer on
// this thread; gives up after `timeout_ms`.
inline void close_message_box_soon(int timeout_ms = 10000) {
  auto* timer = new QTimer(qApp);
  auto* waited = new int(0);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, waited, timeout_ms] {
    *waited += 10;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(top);
      if (!box || !box->isVisible()) continue;
      QAbstractButton* ok = box->button(QMessageBox::Ok);
      if (!ok && !box->buttons().isEmpty()) ok = box->buttons().first();
      if (ok) QTest::mouseClick(ok, Qt::LeftButton);
      *waited = timeout_ms + 1;
      break;
    }
    if (*waited > timeout_ms) {
      timer->stop();
      timer->deleteLater();
      delete waited;
    }
  });
  timer->start();
}

// What the last message box showed (empty before the first).
inline rt::Text last_message_box_text() {
  return rt::from_utf8(rt::last_message_box().text.toStdString());
}
inline rt::Text last_message_box_title() {
  return rt::from_utf8(rt::last_message_box().title.toStdString());
}
inline int last_message_box_style() { return rt::last_message_box().style; }
inline int message_box_count() { return rt::last_message_box().count; }

}  // namespace test_support
