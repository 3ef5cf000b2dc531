#pragma once
// The host window's show and close animations (window thread only): the drawing grows or
// shrinks about the window's centre while the window fades, in a local loop that holds input
// back until the animation has ended.

#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "kit/kit.h"

namespace kit {

class WindowAnimation {
 public:
  // `widget` is the view's own pointer to the window's widget (null once the window went);
  // `hide_editors` hides the edit boxes while the drawing is scaled, and shows them again.
  WindowAnimation(int window, const QPointer<QWidget>& widget,
                  std::function<void(bool hidden)> hide_editors)
      : window_(window), widget_(widget), hide_editors_(std::move(hide_editors)) {}

  bool running() const { return running_; }
  // Scales and fades the painter for the current step (nothing while none runs).
  void transform(QPainter& painter, const QRect& area) const;
  // A zoom grows the window in over `duration_ms`; none, or no duration, shows it at once.
  void show(Animation kind, int duration_ms);
  // A swell grows and fades it out, a zoom shrinks and fades it out; others do nothing.
  void close(Animation kind);

 private:
  struct Motion {
    double scale_from, scale_to, opacity_from, opacity_to;
    int duration_ms;
  };
  // Plays the motion; returns when it has ended.
  void play(const Motion& motion, bool showing);
  void step(const Motion& motion, double t);
  void set_opacity(double opacity);

  const int window_;
  const QPointer<QWidget>& widget_;
  const std::function<void(bool hidden)> hide_editors_;
  bool running_ = false;
  double scale_ = 1.0;
  double opacity_ = 1.0;
};

}  // namespace kit
