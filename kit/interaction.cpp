/*
 * Tracks the hovered, pressed and focused targets as plain keys, with 0 for none, and turns
 * releases and Tab steps into results for the caller.
 */
#include "kit/interaction.h"

#include <algorithm>

namespace kit {

int Interaction::hit(const std::vector<HitItem>& items, QPoint point) {
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (it->rect.contains(point)) return it->key;
  return 0;
}

bool Interaction::move(int key) {
  if (key == hovered_) return false;
  hovered_ = key;
  return true;
}

int Interaction::release(int key) {
  const int pressed = pressed_;
  // Cleared before the comparison, so a release ends the press wherever it lands: pressed 5,
  // released on 7 gives 0.
  pressed_ = 0;
  return pressed != 0 && pressed == key ? key : 0;
}

int Interaction::focus_next(const std::vector<HitItem>& items, bool backwards) {
  std::vector<int> order;
  for (const HitItem& item : items)
    if (item.focusable) order.push_back(item.key);
  if (order.empty()) return focused_ = 0;
  auto at = std::find(order.begin(), order.end(), focused_);
  // A focus that is unset or no longer focusable restarts at an end; otherwise it wraps, so in 3,
  // 5, 8 going forward from 8 gives 3.
  if (at == order.end()) {
    focused_ = backwards ? order.back() : order.front();
  } else if (backwards) {
    focused_ = at == order.begin() ? order.back() : *(at - 1);
  } else {
    focused_ = at + 1 == order.end() ? order.front() : *(at + 1);
  }
  return focused_;
}

void Interaction::forget(int key) {
  if (hovered_ == key) hovered_ = 0;
  if (pressed_ == key) pressed_ = 0;
  if (focused_ == key) focused_ = 0;
}

}  // namespace kit
