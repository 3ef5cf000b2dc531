/*
 * Holds a hover and a press value from 0 to 1 per button and moves each to its target, at once or
 * through its own animation, reporting every animated step through moved_.
 */
#include "kit/looks.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

constexpr int kLookFadeMs = 120;

}  // namespace

void Looks::aim(int id, bool hover, bool press) {
  fade(id, kHover, hover ? 1.0 : 0.0);
  fade(id, kPress, press ? 1.0 : 0.0);
}

Look Looks::look(int id) const {
  auto it = looks_.find(id);
  return it == looks_.end() ? Look{} : it->second;
}

void Looks::forget(int id) {
  looks_.erase(id);
  targets_.erase(id);
  fades_.erase({id, kHover});
  fades_.erase({id, kPress});
}

void Looks::stop_all() { fades_.clear(); }

void Looks::fade(int id, Channel channel, double target) {
  auto& targets = targets_[id];
  double& current_target = channel == kHover ? targets.first : targets.second;
  Look& look = looks_[id];
  double& value = channel == kHover ? look.hover : look.press;
  // Repeated aims must not restart a running fade. After stop_all a value can be stranded halfway
  // with no fade left, and then this test lets a new one start.
  if (current_target == target && (value == target || fades_.count({id, channel}))) return;
  current_target = target;
  if (!animated_) {
    value = target;
    return;
  }
  auto& anim = fades_[{id, channel}];
  if (!anim) {
    anim = std::make_unique<QVariantAnimation>();
    QObject::connect(anim.get(), &QVariantAnimation::valueChanged, anim.get(),
                     [this, id, channel](const QVariant& v) {
                       Look& l = looks_[id];
                       (channel == kHover ? l.hover : l.press) = v.toDouble();
                       moved_(id);
                     });
  }
  anim->stop();
  // Time scales with the distance left, so reversals keep the same speed: from 0.25 to 1 takes 90
  // ms.
  const int duration = std::max(1, int(kLookFadeMs * std::abs(target - value) + 0.5));
  anim->setStartValue(value);
  anim->setEndValue(target);
  anim->setDuration(duration);
  anim->start();
}

}  // namespace kit
