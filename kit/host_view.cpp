/*
 * Paints the window in three layers (background, title bar, controls) and keeps button looks, hit
 * targets and editor widgets in step with the core's control list. That list is shared with other
 * threads, so it is read under the core's mutex; painting and look changes then work from local
 * copies with the lock released. Control changes arrive through create_editor, control_changed and
 * control_removed, which adjust editors, input state and looks and request repaints where needed.
 * After window_destroyed, dead_ is set, the widget pointer is null and the editor map is empty, so
 * late calls find nothing to act on.
 */
#include "kit/host_view.h"

#include <QPainterPath>

#include "kit/edit_widget.h"
#include "kit/picture.h"

namespace kit {

// Members initialise in declaration order: core_ has taken over the parameter by then, so the
// later initialisers must read core_, and widget_ is set before animation_ receives it.
HostView::HostView(std::shared_ptr<HostCore> core)
    : core_(std::move(core)),
      widget_(rt::window_widget(core_->window)),
      looks_(core_->settings.animated_states,
             [this](int) {
               if (widget_) widget_->update();
             }),
      animation_(core_->window, widget_, [this](bool hidden) { set_editors_hidden(hidden); }) {}

HostView::~HostView() {
  // Each QPointer turns null if its editor was deleted elsewhere, so nothing is deleted twice.
  // After release or window_destroyed the map is empty and this loop does nothing.
  for (auto& [id, editor] : editors_)
    if (editor) delete editor.data();
}

std::vector<HitItem> HostView::hit_items() const {
  std::vector<HitItem> out;
  {
    std::lock_guard lock(core_->mutex);
    for (const auto& c : core_->controls) {
      // Skipped controls are transparent to input: the cursor reaches whatever lies beneath them.
      if (!c->visible || !c->enabled) continue;
      const bool focusable =
          c->kind == Kind::TextButton || c->kind == Kind::PictureButton || c->kind == Kind::Edit;
      out.push_back(
          {c->id, QRect(c->rect.left, c->rect.top, c->rect.width, c->rect.height), focusable});
    }
  }
  if (widget_) {
    // Title-bar buttons go last because Interaction::hit searches from the back, so they win over
    // a control that overlaps them.
    for (const TitleButton& b : title_buttons(widget_->width(), core_->settings.title_flags))
      out.push_back({b.key, b.rect, false});
  }
  return out;
}

int HostView::type_of(int key) const {
  if (key < 0) return kTitleBarButton;
  std::lock_guard lock(core_->mutex);
  for (const auto& c : core_->controls)
    if (c->id == key) return type_code(c->kind);
  return kNone;
}

// --- painting ------------------------------------------------------------------------------

void HostView::paint(QPainter& painter) {
  if (dead_ || !widget_) return;
  const QRect area = widget_->rect();
  // The save and restore pair keeps the animation's transform around all three layers and off the
  // caller's painter.
  painter.save();
  animation_.transform(painter, area);
  paint_background(painter, area);
  paint_title(painter, area);
  paint_controls(painter);
  painter.restore();
}

// The background: its colour at the window's opacity, the picture stretched over it.
void HostView::paint_background(QPainter& painter, const QRect& area) {
  const HostSettings& s = core_->settings;
  QPainterPath outline;
  outline.addRoundedRect(QRectF(area), s.corner_roundness, s.corner_roundness);
  painter.save();
  const int opacity = std::clamp(s.opacity, 0, 255);
  QColor fill = core_->background_fill;
  // Adding 127 rounds the division to nearest: alpha 200 at opacity 128 gives 25727 / 255 = 100.
  fill.setAlpha((fill.alpha() * opacity + 127) / 255);
  painter.setRenderHint(QPainter::Antialiasing, s.corner_roundness > 0);
  painter.fillPath(outline, fill);
  if (!core_->background.isNull()) {
    // Multiplying keeps any opacity already set on the painter, so the picture fades along with
    // the rest.
    painter.setOpacity(painter.opacity() * opacity / 255.0);
    if (s.corner_roundness > 0) painter.setClipPath(outline, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, core_->background);
  }
  painter.restore();
}

void HostView::paint_title(QPainter& painter, const QRect& area) {
  TitleBarLook title;
  title.title = widget_->windowTitle();
  title.icon = widget_->windowIcon().pixmap(16, 16).toImage();
  title.dark_background = core_->background_dark;
  // Controls and title-bar buttons share one key space, so a hovered control, having a positive
  // key, is passed on as 0, meaning no title button.
  title.hovered_key = interaction_.hovered() < 0 ? interaction_.hovered() : 0;
  title.pressed_key = interaction_.pressed() < 0 ? interaction_.pressed() : 0;
  paint_title_bar(painter, area.width(), core_->settings.title_flags, title);
}

void HostView::paint_controls(QPainter& painter) {
  // Snapshots let the drawing run without the mutex, so other threads can change controls while a
  // slow paint is under way.
  std::vector<ControlSnapshot> controls;
  {
    std::lock_guard lock(core_->mutex);
    controls.reserve(core_->controls.size());
    for (const auto& c : core_->controls)
      if (c->visible) controls.push_back(snapshot_of(*c, core_->settings.corner_roundness));
  }
  for (const ControlSnapshot& c : controls) paint_control(painter, c, looks_.look(c.id));
}

// --- looks and animations ------------------------------------------------------------------

void HostView::update_looks() {
  aim_looks();
  if (widget_) widget_->update();
}

void HostView::aim_looks() {
  std::vector<int> ids;
  {
    std::lock_guard lock(core_->mutex);
    for (const auto& c : core_->controls)
      if (c->kind == Kind::TextButton || c->kind == Kind::PictureButton) ids.push_back(c->id);
  }
  for (int id : ids) {
    // Keyboard focus borrows the hover look. The press look also needs the cursor on the button:
    // with 5 pressed and 7 hovered, 5 fades back although it still holds the press.
    const bool hover = interaction_.hovered() == id || interaction_.focused() == id;
    const bool press = interaction_.pressed() == id && interaction_.hovered() == id;
    looks_.aim(id, hover, press);
  }
}

void HostView::set_editors_hidden(bool hidden) {
  std::lock_guard lock(core_->mutex);
  for (const auto& c : core_->controls) {
    auto it = editors_.find(c->id);
    // Unhiding respects the control's own flag, so an edit box hidden by its owner stays hidden
    // when the editors come back.
    if (it != editors_.end() && it->second) it->second->setVisible(!hidden && c->visible);
  }
}

void HostView::show_animated(Animation kind, int duration_ms) {
  if (dead_ || !widget_) return;
  animation_.show(kind, duration_ms);
}

void HostView::before_hide_on_close() {
  if (dead_ || !widget_ || !widget_->isVisible()) return;
  Animation kind;
  {
    std::lock_guard lock(core_->mutex);
    kind = core_->close_animation;
  }
  animation_.close(kind);
}

// --- lifetime ------------------------------------------------------------------------------

void HostView::window_destroyed() {
  if (dead_) return;
  // Set before the teardown so that a second call returns at once.
  dead_ = true;
  looks_.stop_all();
  {
    std::lock_guard lock(core_->mutex);
    core_->attached = false;
    // Others may still hold a control through its shared pointer; the cleared flag tells them that
    // it has left the window, as create_editor checks.
    for (const auto& c : core_->controls) c->alive = false;
    core_->controls.clear();
    core_->view = nullptr;
  }
  unregister_core(core_->window);
  editors_.clear();  // the window deletes its children
  widget_ = nullptr;
}

void HostView::release() {
  if (dead_) return;
  // The widget and the editors are taken aside first because window_destroyed clears both. Here
  // the window lives on and will not delete its children, so the editors must be deleted
  // explicitly.
  QWidget* widget = widget_;
  std::map<int, QPointer<QWidget>> editors;
  editors.swap(editors_);
  window_destroyed();
  for (auto& [id, editor] : editors)
    if (editor) delete editor.data();
  if (widget) {
    rt::set_window_delegate(core_->window, nullptr);
    widget->update();
  }
}

// --- edit boxes and changes of the controls ------------------------------------------------

void HostView::create_editor(const std::shared_ptr<ControlImpl>& control) {
  if (dead_ || !widget_) return;
  QWidget* editor = make_editor(control, widget_);
  if (!editor) return;
  editor->setProperty("kit_id", control->id);
  editor->installEventFilter(this);
  bool visible;
  {
    std::lock_guard lock(core_->mutex);
    // The control may have been hidden or destroyed since the call was requested, so its flags are
    // read afresh under the lock.
    visible = control->visible && control->alive;
  }
  // During an animation the editor starts hidden; set_editors_hidden(false) shows it later if its
  // control is visible.
  editor->setVisible(visible && !animation_.running());
  editors_[control->id] = editor;
}

void HostView::set_editor_text(int id, const Text& text) {
  auto it = editors_.find(id);
  if (it != editors_.end() && it->second) set_editor_contents(it->second, text);
}

void HostView::control_removed(int id) {
  interaction_.forget(id);
  looks_.forget(id);
  auto it = editors_.find(id);
  if (it != editors_.end()) {
    // Deferred deletion lets a removal triggered from one of the editor's own events finish before
    // the widget goes.
    if (it->second) it->second->deleteLater();
    editors_.erase(it);
  }
  if (widget_) widget_->update();
}

void HostView::control_changed(int id) {
  // These defaults also serve an id no longer in the list: it loses hover, press and focus, and
  // its empty area requests no repaint.
  bool visible = false, enabled = false;
  QRect area;
  std::vector<int> order;
  {
    std::lock_guard lock(core_->mutex);
    for (const auto& c : core_->controls) {
      order.push_back(c->id);
      if (c->id == id) visible = c->visible, enabled = c->enabled, area = drawn_area(*c);
    }
  }
  if (!visible || !enabled) interaction_.forget(id);
  auto it = editors_.find(id);
  if (it != editors_.end() && it->second) {
    it->second->setVisible(visible && !animation_.running());
    it->second->setEnabled(enabled);
  }
  // Editors keep the hosts' stacking among themselves.
  for (int key : order) {
    auto e = editors_.find(key);
    if (e != editors_.end() && e->second) e->second->raise();
  }
  // Only this control's look can have changed: the rest of the window stays as it is.
  aim_looks();
  if (widget_ && !area.isEmpty()) widget_->update(area);
}

}  // namespace kit
