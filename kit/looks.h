#pragma once
// The buttons' looks (window thread only): how far each button has gone toward hovered (or
// focused) and toward pressed, faded over a short time when the host animates its states.

#include <QVariantAnimation>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "kit/paint.h"

namespace kit {

class Looks {
 public:
  // `moved` runs with the control's identity at every step of a fade.
  Looks(bool animated, std::function<void(int id)> moved)
      : animated_(animated), moved_(std::move(moved)) {}

  // Sends the control's look toward hovered and toward pressed (at once when not animated).
  void aim(int id, bool hover, bool press);
  Look look(int id) const;
  void forget(int id);
  void stop_all();  // the fades only: the looks stay as they are

 private:
  enum Channel { kHover = 0, kPress = 1 };
  void fade(int id, Channel channel, double target);

  const bool animated_;
  const std::function<void(int id)> moved_;
  std::map<int, Look> looks_;
  std::map<int, std::pair<double, double>> targets_;  // hover, press
  std::map<std::pair<int, int>, std::unique_ptr<QVariantAnimation>> fades_;
};

}  // namespace kit
