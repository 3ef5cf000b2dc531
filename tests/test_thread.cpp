/*
 * Checks that started routines run, that the running count drops back to zero even after a throw,
 * and that waiting for threads keeps its time limit. Waits made on the application's thread must
 * go on handling events, since a worker may be blocked on it. Routines take no arguments and
 * report through the file's atomics, which a test resets before use.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>
#include <atomic>
#include <stdexcept>

#include "runtime/thread.h"
#include "tests/support/wait.h"

namespace {

using namespace rt;

// Qt keeps references to argc and argv, so they must live as long as the application object.
QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "test_thread";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

std::atomic<int> runs{0};
std::atomic<bool> release{false};
std::atomic<bool> gui_call_done{false};

void count_run() { ++runs; }
void throw_error() {
  ++runs;
  throw std::runtime_error("routine failed");
}
void throw_other() {
  ++runs;
  // Not derived from std::exception, so a handler for that type alone would miss it.
  throw 42;
}
void wait_for_release() {
  test_support::wait_until([] { return release.load(); }, 10'000);
}
void call_into_application_thread() {
  // A worker that waits for the window's thread, as a window change from a worker does.
  QMetaObject::invokeMethod(&application(), [] { gui_call_done = true; },
                            Qt::BlockingQueuedConnection);
}
void sleep_on_worker() {
  QElapsedTimer timer;
  timer.start();
  wait_ms(40);
  if (timer.elapsed() >= 38) ++runs;
}

TEST(Thread, RoutinesRunAndEndEvenWhenTheyThrow) {
  runs = 0;
  for (auto routine : {count_run, throw_error, throw_other, count_run, sleep_on_worker})
    start_thread(routine);
  EXPECT_TRUE(wait_for_threads(5000));
  EXPECT_EQ(runs, 5);
  EXPECT_EQ(running_thread_count(), 0);
  start_thread(nullptr);
  EXPECT_EQ(running_thread_count(), 0);
}

TEST(Thread, WaitForThreadsTimesOutWhileOneRuns) {
  release = false;
  start_thread(wait_for_release);
  EXPECT_EQ(running_thread_count(), 1);
  EXPECT_FALSE(wait_for_threads(30));
  EXPECT_EQ(running_thread_count(), 1);
  release = true;
  EXPECT_TRUE(wait_for_threads(5000));
  EXPECT_EQ(running_thread_count(), 0);
}

TEST(Thread, WaitingOnTheApplicationThreadKeepsHandlingEvents) {
  application();
  gui_call_done = false;
  start_thread(call_into_application_thread);
  // Without event handling here, the worker's blocking call and this wait would hold each other up
  // until the limit.
  EXPECT_TRUE(wait_for_threads(5000));
  EXPECT_TRUE(gui_call_done);

  bool timer_fired = false;
  QTimer::singleShot(0, &application(), [&] { timer_fired = true; });
  QElapsedTimer elapsed;
  elapsed.start();
  wait_ms(40);
  EXPECT_TRUE(timer_fired);
  EXPECT_GE(elapsed.elapsed(), 38);
}

}  // namespace
