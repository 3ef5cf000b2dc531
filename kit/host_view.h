#pragma once
// One host's presence on one window (window thread only): draws it, turns its input into
// clicks and hovers, runs its animations and owns its edit boxes' editors.

#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

#include "kit/control_impl.h"
#include "kit/interaction.h"
#include "kit/looks.h"
#include "kit/paint.h"
#include "kit/window_animation.h"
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
  // The controls that take input, bottom to top, then the title-bar buttons.
  std::vector<HitItem> hit_items() const;
  int type_of(int key) const;

  // Painting (host_view.cpp).
  void paint_background(QPainter& painter, const QRect& area);
  void paint_title(QPainter& painter, const QRect& area);
  void paint_controls(QPainter& painter);

  // The window's input, one handler per event (host_input.cpp).
  bool on_move(const QMouseEvent* event);
  bool on_press(const QMouseEvent* event);
  bool on_release(const QMouseEvent* event);
  bool on_leave();
  bool on_key(const QKeyEvent* event);
  bool on_enabled_change();
  bool on_editor_release(QWidget* editor, int id, const QMouseEvent* event);
  // Tab and Shift+Tab move the focus on from `from` (0: from where it is); false for other keys.
  bool tab(const QKeyEvent* event, int from);
  // The title flag of a title-bar button's key (0: no such button).
  int title_flag(int key) const;
  Callback handler(Callback HostCore::*which) const;
  void cursor_at(QPoint pos);
  void report_click(int key, QPoint pos);
  void report_hover(int key);
  void apply_focus();

  // Aims every button's look at the input's state, then repaints the window.
  void update_looks();
  void aim_looks();
  void set_editors_hidden(bool hidden);

  std::shared_ptr<HostCore> core_;
  QPointer<QWidget> widget_;
  Interaction interaction_;
  Looks looks_;
  WindowAnimation animation_;
  std::map<int, QPointer<QWidget>> editors_;
  bool dragging_ = false;
  QPoint drag_offset_;
  bool dead_ = false;
};

}  // namespace kit
