#include "kit/window_animation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QVariantAnimation>

#include "runtime/window_native.h"

namespace kit {
namespace {

bool window_opacity_supported() {
  const QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal";
}

}  // namespace

void WindowAnimation::transform(QPainter& painter, const QRect& area) const {
  if (!running_) return;
  painter.setOpacity(opacity_);
  const QPointF centre = QRectF(area).center();
  painter.translate(centre);
  painter.scale(scale_, scale_);
  painter.translate(-centre);
}

void WindowAnimation::show(Animation kind, int duration_ms) {
  if (kind == Animation::kNone || duration_ms <= 0) {
    rt::set_window_shown(window_, true);
    return;
  }
  play({0.1, 1.0, 0.0, 1.0, duration_ms}, true);
}

void WindowAnimation::close(Animation kind) {
  if (kind == Animation::kSwell) play({1.0, 1.5, 1.0, 0.0, 200}, false);
  if (kind == Animation::kZoom) play({1.0, 0.1, 1.0, 0.0, 200}, false);
}

void WindowAnimation::set_opacity(double opacity) {
  if (widget_ && window_opacity_supported()) widget_->setWindowOpacity(opacity);
}

void WindowAnimation::step(const Motion& m, double t) {
  scale_ = m.scale_from + (m.scale_to - m.scale_from) * t;
  opacity_ = m.opacity_from + (m.opacity_to - m.opacity_from) * t;
  set_opacity(opacity_);
  if (widget_) widget_->update();
}

void WindowAnimation::play(const Motion& motion, bool showing) {
  if (!widget_) return;
  QVariantAnimation anim;
  anim.setStartValue(0.0);
  anim.setEndValue(1.0);
  anim.setDuration(motion.duration_ms);
  QObject::connect(&anim, &QVariantAnimation::valueChanged, &anim,
                   [&](const QVariant& v) { step(motion, v.toDouble()); });
  running_ = true;
  scale_ = motion.scale_from;
  opacity_ = motion.opacity_from;
  hide_editors_(true);
  set_opacity(opacity_);
  if (showing) rt::set_window_shown(window_, true);
  QEventLoop loop;
  QObject::connect(&anim, &QVariantAnimation::finished, &loop, &QEventLoop::quit);
  QElapsedTimer timer;
  timer.start();
  anim.start();
  // Input that arrives while the window grows or fades is held back until the call returns:
  // the window's routines must not run before the code that asked for the animation has
  // finished setting the window up (the events are delivered afterwards, not dropped).
  if (anim.state() == QAbstractAnimation::Running) loop.exec(QEventLoop::ExcludeUserInputEvents);
  // The animation clock may run a little fast: never return before the duration.
  while (timer.elapsed() < motion.duration_ms)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
  running_ = false;
  scale_ = 1.0;
  opacity_ = 1.0;
  if (!widget_) return;
  if (showing) {
    hide_editors_(false);
    set_opacity(1.0);
  }
  widget_->update();
}

}  // namespace kit
