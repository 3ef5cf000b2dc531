#pragma once
// The host's input logic, apart from painting: which target is under the cursor, which one
// holds the press, which one has the keyboard focus, and what each event reports.
//
//   event                     | state change                         | reports
//   --------------------------+--------------------------------------+--------------------------
//   move onto target T        | hovered := T                         | hover T when T changed
//   press on T                | pressed := T                         | -
//   release on T              | pressed := none                      | click T if T == pressed
//   Tab / Shift+Tab           | focused := next / previous focusable | -
//   Enter / Space             | -                                    | click focused, if any
//
// Target keys are the controls' identities (> 0); 0 is the background; title-bar buttons use
// negative keys.

#include <QPoint>
#include <QRect>
#include <vector>

namespace kit {

struct HitItem {
  int key = 0;
  QRect rect;
  bool focusable = false;
};

class Interaction {
 public:
  // The topmost item containing `point` (items are in stacking order, bottom first); 0 when none.
  static int hit(const std::vector<HitItem>& items, QPoint point);

  // The cursor is over `key`; true when that changed the hovered target.
  bool move(int key);
  void press(int key) { pressed_ = key; }
  // Gives the clicked key, or 0 when the release is not on the target that took the press.
  int release(int key);
  // Moves the focus to the next (or previous) focusable item; gives the new focus (0: none).
  int focus_next(const std::vector<HitItem>& items, bool backwards);
  void set_focus(int key) { focused_ = key; }
  // Drops every reference to a target that went away or can no longer take input.
  void forget(int key);
  void cancel_press() { pressed_ = 0; }

  int hovered() const { return hovered_; }
  int pressed() const { return pressed_; }
  int focused() const { return focused_; }

 private:
  int hovered_ = 0;
  int pressed_ = 0;
  int focused_ = 0;
};

}  // namespace kit
