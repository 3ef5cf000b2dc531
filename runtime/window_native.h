#pragma once
// What the kit and the tests need of a loaded window beyond runtime/window.h: its QWidget and
// the hooks through which a kit host draws it, takes its input and plays its close animation;
// with runtime/window_handoff.h, the hand-off of work to the window's thread from any thread.
// Everything here is for the window's thread only unless it says otherwise.

#include <QString>
#include <functional>

#include "runtime/window_handoff.h"

class QWidget;
class QPainter;
class QEvent;

namespace rt {

// The window's QWidget (nullptr when the handle names no loaded window).
QWidget* window_widget(int handle);

// A kit host attached to a window draws it and sees its input first.
class WindowDelegate {
 public:
  virtual ~WindowDelegate() = default;
  // Paints the whole window.
  virtual void paint(QPainter& painter) = 0;
  // Input and state events of the window (mouse, keys, leave, move); true when handled.
  // Not called while the window is disabled.
  virtual bool window_event(QEvent* event) = 0;
  // A close request was accepted: plays the close animation; returns when it has ended.
  virtual void before_hide_on_close() = 0;
  // The window instance is going away: drop every reference to it and its children.
  virtual void window_destroyed() = 0;
};

// Sets (or with nullptr clears) the window's delegate; false when the handle is not a window
// or (for a non-null delegate) it already has one.
bool set_window_delegate(int handle, WindowDelegate* delegate);
WindowDelegate* window_delegate(int handle);

// Shows or hides the window as the kit's animations do, keeping the runtime's settings in step.
void set_window_shown(int handle, bool visible);

// Test hooks: what the last message box showed (any thread).
struct MessageBoxRecord {
  QString text;
  QString title;
  int style = 0;
  int count = 0;  // message boxes shown so far
};
MessageBoxRecord last_message_box();

}  // namespace rt
