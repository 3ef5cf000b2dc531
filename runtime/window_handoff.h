#pragma once
// Handing work to the window's thread from any other thread. Included by
// runtime/window_native.h; the runtime's own start of the queue is in runtime/window_impl.h.

#include <functional>

namespace rt {

// Runs `work` on the window's thread and waits for it (directly when already there). Safe
// from any thread; never call it while holding a lock the window's thread may take.
void run_on_window_thread(const std::function<void()>& work);
// Queues `work` to the window's thread and returns at once.
void post_to_window_thread(std::function<void()> work);

}  // namespace rt
