#pragma once
// Between the window runtime's own files (window thread only).

#include "runtime/text.h"

class QObject;
class QString;

namespace rt {

// Makes the calling thread the window's thread and opens the hand-off queue to it
// (runtime/window_handoff.h); init_runtime calls it before any window exists.
void adopt_window_thread();

// True for a loaded form window's QWidget, its system window and every widget inside it.
bool is_form_window_object(QObject* object);
// True while a DrawingWait exists on the window's thread.
bool window_thread_waiting();

// A system text as Qt's Unicode string (any thread).
QString to_qstring(const Text& text);

}  // namespace rt
