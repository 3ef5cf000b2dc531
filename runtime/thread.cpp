#include "runtime/thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace rt {
namespace {

// Detached threads may still run while the process ends, so the counter is never destroyed.
struct ThreadCounter {
  std::mutex mutex;
  std::condition_variable ended;
  int running = 0;
};

ThreadCounter& counter() {
  static ThreadCounter* instance = new ThreadCounter;
  return *instance;
}

void thread_ended() {
  ThreadCounter& c = counter();
  {
    std::lock_guard lock(c.mutex);
    --c.running;
  }
  c.ended.notify_all();
}

bool on_application_thread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace

void start_thread(void (*routine)()) {
  if (!routine) return;
  {
    std::lock_guard lock(counter().mutex);
    ++counter().running;
  }
  try {
    std::thread([routine] {
      try {
        routine();
      } catch (...) {
        // A routine's failure ends its own thread, never the process.
      }
      thread_ended();
    }).detach();
  } catch (...) {
    thread_ended();  // no thread could be made: the routine does not run
  }
}

void wait_ms(int milliseconds) {
  if (on_application_thread()) {
    // A local loop keeps the windows painted and answering while the caller waits.
    if (milliseconds <= 0) {
      QCoreApplication::processEvents();
      return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(milliseconds);
    loop.exec();
    return;
  }
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int running_thread_count() {
  std::lock_guard lock(counter().mutex);
  return counter().running;
}

bool wait_for_threads(int milliseconds) {
  ThreadCounter& c = counter();
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
  const bool handle_events = on_application_thread();
  std::unique_lock lock(c.mutex);
  while (c.running > 0) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    if (!handle_events) {
      c.ended.wait_until(lock, deadline);
      continue;
    }
    // A worker may be waiting for this thread to carry out a window change: keep handling
    // events while waiting, or both would wait for each other.
    c.ended.wait_for(lock, std::min<std::chrono::steady_clock::duration>(
                               deadline - now, std::chrono::milliseconds(5)));
    lock.unlock();
    QCoreApplication::processEvents();
    lock.lock();
  }
  return true;
}

}  // namespace rt
