#pragma once
// One host's presence on one window (window thread only): draws it, turns its input into
// clicks and hovers, runs its animations and owns its edit boxes' editors.

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <map>
#include <memory>

#include "kit/control_impl.h"
#include "kit/interaction.h"
#include "kit/paint.h"
#include "runtime/window_native.h"

namespace kit {

class HostView : public QObject, public rt::WindowDelegate {
 public:
  explicit HostView(std::shared_ptr<HostCore> core);
  ~HostView() override;

  // rt::WindowDelegate
  void paint(QPainter& painter) override;
  bool window_event(QEvent* event) override;
  void before_hide_on_close() override;
  void window_destroyed() override;

  void show_animated(Animation kind, int duration_ms);
  // Detaches from the window without it going away (the host object itself is going).
  void release();

  void create_editor(const std::shared_ptr<ControlImpl>& control);
  void set_editor_text(int id, const Text& text);
  void control_removed(int id);
  void control_changed(int id);  // visibility or order changed
  bool dead() const { return dead_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Items {
    std::vector<HitItem> items;
    std::map<int, int> types;  // key -> type code
  };
  Items hit_items() const;
  void cursor_at(QPoint pos);
  void report_click(int key, QPoint pos);
  void report_hover(int key);
  void apply_focus();
  void update_looks();
  // A button's look has two channels, each fading on its own toward its target.
  enum class FadeChannel : int { kHover = 0, kPress = 1 };
  void fade(int id, FadeChannel channel, double target);
  // Plays scale from..to and opacity from..to; returns when ended.
  void play(double scale_from, double scale_to, double opacity_from, double opacity_to,
            int duration_ms, bool showing);
  void set_editors_hidden(bool hidden);
  int type_of(int key) const;

  std::shared_ptr<HostCore> core_;
  QPointer<QWidget> widget_;
  Interaction interaction_;
  std::map<int, Look> looks_;
  std::map<int, std::pair<double, double>> targets_;  // hover, press
  std::map<std::pair<int, FadeChannel>, std::unique_ptr<QVariantAnimation>> fades_;
  std::map<int, QPointer<QWidget>> editors_;
  double scale_ = 1.0;
  double opacity_ = 1.0;
  bool animating_ = false;
  bool dragging_ = false;
  QPoint drag_offset_;
  bool dead_ = false;
};

}  // namespace kit
