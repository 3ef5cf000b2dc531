#pragma once
// Waiting on conditions in tests: never a fixed sleep, always a condition with a time-out.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace test_support {

// Handles window events (when called on the window's thread) until `condition` holds or
// `timeout_ms` has passed; gives the condition's last value.
inline bool wait_until(const std::function<bool()>& condition, int timeout_ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeout_ms) return condition();
    if (QCoreApplication::instance() &&
        QThread::currentThread() == QCoreApplication::instance()->thread())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

}  // namespace test_support
