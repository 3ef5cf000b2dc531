#pragma once
// Between the window runtime's own files (window thread only).

class QObject;

namespace rt {

// True for a loaded form window's QWidget, its system window and every widget inside it.
bool is_form_window_object(QObject* object);
// True while a DrawingWait exists on the window's thread.
bool window_thread_waiting();

}  // namespace rt
