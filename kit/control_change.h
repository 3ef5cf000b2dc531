#pragma once
// How the control objects store what they are given (any thread): a change goes in under the
// host's lock, and the host repaints the part of the window the control draws.

#include <functional>
#include <memory>
#include <mutex>

#include "kit/control_impl.h"

namespace kit {

// Asks for a repaint of the part of the window the control draws, unless it is gone.
void repaint(const std::shared_ptr<ControlImpl>& c);

// Every setter's one way to store: runs `edit` on the control under the host's lock (not once
// the control is gone); when it says it changed something, asks for a repaint of the control
// (if `redraw`). A change of nothing returns at once. Gives whether something changed.
template <typename Edit>
bool change(const std::shared_ptr<ControlImpl>& c, Edit&& edit, bool redraw = true) {
  if (!c) return false;
  {
    std::lock_guard lock(c->host->mutex);
    if (!c->alive || !edit(*c)) return false;
  }
  if (redraw) repaint(c);
  return true;
}

// Sets `slot` to `value`; true when that changed it.
template <typename T, typename V>
bool assign(T& slot, const V& value) {
  if (slot == value) return false;
  slot = value;
  return true;
}

template <typename T, typename V>
void store(const std::shared_ptr<ControlImpl>& c, T ControlImpl::*field, const V& value) {
  change(c, [&](ControlImpl& x) { return assign(x.*field, value); });
}

// The field's value under the lock (a default value for no control).
template <typename T>
T load(const std::shared_ptr<ControlImpl>& c, T ControlImpl::*field) {
  if (!c) return T{};
  std::lock_guard lock(c->host->mutex);
  return (*c).*field;
}

// A fresh instance of a control on the window's host, not yet on it (replacing and removing
// the one in `slot`); null when the window has no host. finish_create puts it on the host and
// into `slot`, and gives its identity (0 when the host went meanwhile).
std::shared_ptr<ControlImpl> begin_create(std::shared_ptr<ControlImpl>& slot, Kind kind,
                                          int window, const Rect& rect, bool visible);
int finish_create(std::shared_ptr<ControlImpl>& slot, const std::shared_ptr<ControlImpl>& c);

}  // namespace kit
