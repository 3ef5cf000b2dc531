// The end of the process. Kept apart from window.cpp because it needs the fetch and thread
// services: a program that never ends through here does not pull them in.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "runtime/fetch.h"
#include "runtime/thread.h"
#include "runtime/window.h"

namespace rt {
namespace {

std::mutex g_teardown_mutex;
std::vector<void (*)()> g_teardowns;

}  // namespace

void register_teardown(void (*teardown)()) {
  if (!teardown) return;
  std::lock_guard lock(g_teardown_mutex);
  g_teardowns.push_back(teardown);
}

void end_process(int exit_code) {
  abort_all_fetches();
  // Workers may be blocked on a call into the window's thread: keep handling its events
  // while they finish.
  bool ended = false;
  QElapsedTimer timer;
  timer.start();
  do {
    ended = wait_for_threads(10);
    if (!ended && on_window_thread()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  } while (!ended && timer.elapsed() < 2000);

  std::vector<void (*)()> teardowns;
  {
    std::lock_guard lock(g_teardown_mutex);
    teardowns.swap(g_teardowns);
  }
  for (auto teardown : teardowns) teardown();

  std::fflush(nullptr);
  // A worker still running may touch static objects: end without destroying them.
  if (!ended) std::_Exit(exit_code);
  std::exit(exit_code);
}

}  // namespace rt
