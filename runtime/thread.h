#pragma once
// Threads and waiting.

namespace rt {

// Runs `routine` on a new thread and returns at once; nothing joins it. The runtime counts
// the running threads so that the end of the process can let them finish first.
void start_thread(void (*routine)());

// Returns after `milliseconds` (on the window's thread, window events are handled meanwhile).
void wait_ms(int milliseconds);

// The number of threads started by start_thread that have not ended yet.
int running_thread_count();

// Waits up to `milliseconds` for every thread started by start_thread to end; true if they did.
bool wait_for_threads(int milliseconds);

}  // namespace rt
