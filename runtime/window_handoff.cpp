// Work handed to the window's thread. The queue and the wait are our own (a mutex and a
// condition variable, which every checker sees); Qt only carries an empty wake-up event.

#include "runtime/window_handoff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "runtime/window.h"
#include "runtime/window_impl.h"

namespace rt {
namespace {

struct HandOff {
  std::function<void()> work;
  bool done = false;
};
std::mutex g_handoff_mutex;
std::condition_variable g_handoff_done;
std::deque<std::shared_ptr<HandOff>> g_handoffs;
const QEvent::Type kHandOffEvent = static_cast<QEvent::Type>(QEvent::User + 731);
QThread* g_window_thread = nullptr;

class HandOffReceiver : public QObject {
 protected:
  // Only wake-up events are posted to this object. The event itself is not looked at: Qt
  // hands it over inside its own (unchecked) code, and the job comes from our queue.
  void customEvent(QEvent*) override {
    std::shared_ptr<HandOff> job;
    {
      std::lock_guard lock(g_handoff_mutex);
      if (g_handoffs.empty()) return;
      job = std::move(g_handoffs.front());
      g_handoffs.pop_front();
    }
    try {
      job->work();
    } catch (...) {
      // Nothing may escape into the event loop, and the waiting caller must be released.
    }
    {
      std::lock_guard lock(g_handoff_mutex);
      job->done = true;
    }
    g_handoff_done.notify_all();
  }
};
HandOffReceiver* g_handoff_receiver = nullptr;

std::shared_ptr<HandOff> hand_off(std::function<void()> work) {
  auto job = std::make_shared<HandOff>();
  job->work = std::move(work);
  {
    std::lock_guard lock(g_handoff_mutex);
    g_handoffs.push_back(job);
  }
  QCoreApplication::postEvent(g_handoff_receiver, new QEvent(kHandOffEvent));
  return job;
}

}  // namespace

void adopt_window_thread() {
  g_window_thread = QThread::currentThread();
  if (!g_handoff_receiver) g_handoff_receiver = new HandOffReceiver;
}

bool on_window_thread() {
  return g_window_thread != nullptr && QThread::currentThread() == g_window_thread;
}

void run_on_window_thread(const std::function<void()>& work) {
  if (!qApp || on_window_thread() || !g_window_thread || !g_handoff_receiver) {
    work();
    return;
  }
  auto job = hand_off([&work] { work(); });
  std::unique_lock lock(g_handoff_mutex);
  g_handoff_done.wait(lock, [&] { return job->done; });
}

void post_to_window_thread(std::function<void()> work) {
  if (!qApp || !g_handoff_receiver) return;
  hand_off(std::move(work));
}

}  // namespace rt
