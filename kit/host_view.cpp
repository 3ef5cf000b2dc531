#include "kit/host_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QWindow>
#include <cmath>

#include "kit/edit_widget.h"
#include "kit/picture.h"

namespace kit {
namespace {

constexpr int kLookFadeMs = 120;

bool window_opacity_supported() {
  const QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal";
}

int lparam_of(QPoint p) { return (p.y() & 0xFFFF) << 16 | (p.x() & 0xFFFF); }

}  // namespace

HostView::HostView(std::shared_ptr<HostCore> core)
    : core_(std::move(core)), widget_(rt::window_widget(core_->window)) {}

HostView::~HostView() {
  for (auto& [id, editor] : editors_)
    if (editor) delete editor.data();
}

HostView::Items HostView::hit_items() const {
  Items out;
  {
    std::lock_guard lock(core_->mutex);
    for (const auto& c : core_->controls) {
      if (!c->visible || !c->enabled) continue;
      const bool focusable =
          c->kind == Kind::TextButton || c->kind == Kind::PictureButton || c->kind == Kind::Edit;
      out.items.push_back(
          {c->id, QRect(c->rect.left, c->rect.top, c->rect.width, c->rect.height), focusable});
      out.types[c->id] = type_code(c->kind);
    }
  }
  if (widget_) {
    for (const TitleButton& b : title_buttons(widget_->width(), core_->settings.title_flags)) {
      out.items.push_back({b.key, b.rect, false});
      out.types[b.key] = kTitleBarButton;
    }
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
  const HostSettings& s = core_->settings;
  painter.save();
  if (animating_) {
    painter.setOpacity(opacity_);
    const QPointF centre = QRectF(area).center();
    painter.translate(centre);
    painter.scale(scale_, scale_);
    painter.translate(-centre);
  }
  // The background: its colour at the window's opacity, the picture stretched over it.
  QPainterPath outline;
  outline.addRoundedRect(QRectF(area), s.corner_roundness, s.corner_roundness);
  painter.save();
  const int opacity = std::clamp(s.opacity, 0, 255);
  QColor fill = core_->background_fill;
  fill.setAlpha((fill.alpha() * opacity + 127) / 255);
  painter.setRenderHint(QPainter::Antialiasing, s.corner_roundness > 0);
  painter.fillPath(outline, fill);
  if (!core_->background.isNull()) {
    painter.setOpacity(painter.opacity() * opacity / 255.0);
    if (s.corner_roundness > 0) painter.setClipPath(outline, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, core_->background);
  }
  painter.restore();

  TitleBarLook title;
  title.title = widget_->windowTitle();
  title.icon = widget_->windowIcon().pixmap(16, 16).toImage();
  title.dark_background = core_->background_dark;
  title.hovered_key = interaction_.hovered() < 0 ? interaction_.hovered() : 0;
  title.pressed_key = interaction_.pressed() < 0 ? interaction_.pressed() : 0;
  paint_title_bar(painter, area.width(), s.title_flags, title);

  std::vector<ControlSnapshot> controls;
  {
    std::lock_guard lock(core_->mutex);
    controls.reserve(core_->controls.size());
    for (const auto& c : core_->controls)
      if (c->visible) controls.push_back(snapshot_of(*c, s.corner_roundness));
  }
  for (const ControlSnapshot& c : controls) {
    auto look = looks_.find(c.id);
    paint_control(painter, c, look == looks_.end() ? Look{} : look->second);
  }
  painter.restore();
}

// --- input ---------------------------------------------------------------------------------

void HostView::report_click(int key, QPoint pos) {
  Callback handler;
  {
    std::lock_guard lock(core_->mutex);
    handler = core_->click;
  }
  const int window = core_->window;
  if (key < 0) {
    int flag = 0;
    if (widget_)
      for (const TitleButton& b : title_buttons(widget_->width(), core_->settings.title_flags))
        if (b.key == key) flag = b.flag;
    // The button's own action first; the close itself is carried out later by the runtime.
    if (flag == kTitleClose && widget_) widget_->close();
    if (flag == kTitleMinimise && widget_) widget_->showMinimized();
    if (handler) handler(window, flag, 0, lparam_of(pos), kTitleBarButton);
    return;
  }
  const int type = type_of(key);
  if (handler && type != kNone) handler(window, key, 0, lparam_of(pos), type);
}

void HostView::report_hover(int key) {
  Callback handler;
  {
    std::lock_guard lock(core_->mutex);
    handler = core_->hover;
  }
  if (!handler) return;
  if (key == 0) {
    handler(core_->window, 0, 0, 0, kNone);
  } else if (key < 0) {
    int flag = 0;
    if (widget_)
      for (const TitleButton& b : title_buttons(widget_->width(), core_->settings.title_flags))
        if (b.key == key) flag = b.flag;
    handler(core_->window, flag, 0, 0, kTitleBarButton);
  } else {
    const int type = type_of(key);
    if (type != kNone) handler(core_->window, key, 0, 0, type);
  }
}

void HostView::cursor_at(QPoint pos) {
  const int key = Interaction::hit(hit_items().items, pos);
  if (interaction_.move(key)) {
    update_looks();
    report_hover(key);
  }
}

void HostView::apply_focus() {
  const int key = interaction_.focused();
  auto editor = editors_.find(key);
  if (editor != editors_.end() && editor->second) {
    editor->second->setFocus(Qt::TabFocusReason);
  } else if (widget_) {
    widget_->setFocus(Qt::TabFocusReason);
  }
  update_looks();
}

bool HostView::window_event(QEvent* event) {
  if (dead_ || !widget_) return false;
  // Input delivered while the window grows or fades (the event loop holds queued input back,
  // but a synchronous delivery can still reach us) does nothing.
  if (animating_) {
    switch (event->type()) {
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease:
      case QEvent::KeyPress:
        return true;
      default:
        break;
    }
  }
  switch (event->type()) {
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(event);
      if (dragging_ && (me->buttons() & Qt::LeftButton)) {
        widget_->move(me->globalPosition().toPoint() - drag_offset_);
        return true;
      }
      cursor_at(me->position().toPoint());
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {  // a quick second press arrives as a double click
      auto* me = static_cast<QMouseEvent*>(event);
      if (me->button() != Qt::LeftButton) return true;
      const QPoint pos = me->position().toPoint();
      cursor_at(pos);
      const int key = interaction_.hovered();
      interaction_.press(key);
      if (key == 0 && core_->settings.drag_anywhere) {
        QWindow* handle = widget_->windowHandle();
        if (!handle || !handle->startSystemMove()) {
          dragging_ = true;  // the platform cannot move it: move it ourselves
          drag_offset_ = me->globalPosition().toPoint() - widget_->pos();
        }
      }
      update_looks();
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(event);
      if (me->button() != Qt::LeftButton) return true;
      dragging_ = false;
      const QPoint pos = me->position().toPoint();
      const int key = Interaction::hit(hit_items().items, pos);
      const int clicked = interaction_.release(key);
      cursor_at(pos);
      update_looks();
      if (clicked) report_click(clicked, pos);
      return true;
    }
    case QEvent::Leave:
      if (!widget_->isEnabled()) return false;  // a disabled window reports nothing
      if (interaction_.move(0)) {
        update_looks();
        report_hover(0);
      }
      return false;
    case QEvent::KeyPress: {
      auto* ke = static_cast<QKeyEvent*>(event);
      if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
        const bool back = ke->key() == Qt::Key_Backtab || (ke->modifiers() & Qt::ShiftModifier);
        interaction_.focus_next(hit_items().items, back);
        apply_focus();
        return true;
      }
      if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter || ke->key() == Qt::Key_Space) {
        const int key = interaction_.focused();
        const int type = key > 0 ? type_of(key) : kNone;
        if (!ke->isAutoRepeat() && (type == kTextButton || type == kPictureButtonType))
          report_click(key, QPoint());
        return true;
      }
      return false;
    }
    case QEvent::EnabledChange:
      if (!widget_->isEnabled()) {
        interaction_.cancel_press();
        dragging_ = false;
        update_looks();
      }
      return false;
    case QEvent::Hide:
      dragging_ = false;
      return false;
    default:
      return false;
  }
}

bool HostView::eventFilter(QObject* watched, QEvent* event) {
  const int id = watched->property("kit_id").toInt();
  // An editor's enter and focus events still arrive while its window is disabled.
  if (id <= 0 || dead_ || !widget_ || !widget_->isEnabled()) return false;
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* ke = static_cast<QKeyEvent*>(event);
      if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
        interaction_.set_focus(id);
        const bool back = ke->key() == Qt::Key_Backtab || (ke->modifiers() & Qt::ShiftModifier);
        interaction_.focus_next(hit_items().items, back);
        apply_focus();
        return true;
      }
      return false;
    }
    case QEvent::FocusIn:
      interaction_.set_focus(id);
      update_looks();
      return false;
    case QEvent::Enter:
      if (interaction_.move(id)) {
        update_looks();
        report_hover(id);
      }
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) interaction_.press(id);
      return false;
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(event);
      if (me->button() != Qt::LeftButton) return false;
      auto* editor = static_cast<QWidget*>(watched);
      const bool inside = editor->rect().contains(me->position().toPoint());
      const int clicked = interaction_.release(inside ? id : 0);
      if (clicked) report_click(clicked, editor->mapToParent(me->position().toPoint()));
      return false;
    }
    default:
      return false;
  }
}

// --- looks ---------------------------------------------------------------------------------

void HostView::update_looks() {
  std::vector<int> ids;
  {
    std::lock_guard lock(core_->mutex);
    for (const auto& c : core_->controls)
      if (c->kind == Kind::TextButton || c->kind == Kind::PictureButton) ids.push_back(c->id);
  }
  for (int id : ids) {
    const bool hover = interaction_.hovered() == id || interaction_.focused() == id;
    const bool press = interaction_.pressed() == id && interaction_.hovered() == id;
    fade(id, FadeChannel::kHover, hover ? 1.0 : 0.0);
    fade(id, FadeChannel::kPress, press ? 1.0 : 0.0);
  }
  if (widget_) widget_->update();
}

void HostView::fade(int id, FadeChannel channel, double target) {
  const bool hover = channel == FadeChannel::kHover;
  auto& targets = targets_[id];
  double& current_target = hover ? targets.first : targets.second;
  Look& look = looks_[id];
  double& value = hover ? look.hover : look.press;
  if (current_target == target && (value == target || fades_.count({id, channel}))) return;
  current_target = target;
  if (!core_->settings.animated_states) {
    value = target;
    return;
  }
  auto& anim = fades_[{id, channel}];
  if (!anim) {
    anim = std::make_unique<QVariantAnimation>();
    QObject::connect(anim.get(), &QVariantAnimation::valueChanged, this,
                     [this, id, hover](const QVariant& v) {
                       Look& l = looks_[id];
                       (hover ? l.hover : l.press) = v.toDouble();
                       if (widget_) widget_->update();
                     });
  }
  anim->stop();
  const int duration = std::max(1, int(kLookFadeMs * std::abs(target - value) + 0.5));
  anim->setStartValue(value);
  anim->setEndValue(target);
  anim->setDuration(duration);
  anim->start();
}

// --- animations ----------------------------------------------------------------------------

void HostView::set_editors_hidden(bool hidden) {
  std::lock_guard lock(core_->mutex);
  for (const auto& c : core_->controls) {
    auto it = editors_.find(c->id);
    if (it != editors_.end() && it->second) it->second->setVisible(!hidden && c->visible);
  }
}

void HostView::play(double scale_from, double scale_to, double opacity_from, double opacity_to,
                    int duration_ms, bool showing) {
  if (!widget_) return;
  QVariantAnimation anim;
  anim.setStartValue(0.0);
  anim.setEndValue(1.0);
  anim.setDuration(duration_ms);
  QObject::connect(&anim, &QVariantAnimation::valueChanged, this, [&](const QVariant& v) {
    const double t = v.toDouble();
    scale_ = scale_from + (scale_to - scale_from) * t;
    opacity_ = opacity_from + (opacity_to - opacity_from) * t;
    if (widget_) {
      if (window_opacity_supported()) widget_->setWindowOpacity(opacity_);
      widget_->update();
    }
  });
  animating_ = true;
  scale_ = scale_from;
  opacity_ = opacity_from;
  set_editors_hidden(true);
  if (window_opacity_supported()) widget_->setWindowOpacity(opacity_);
  if (showing) rt::set_window_shown(core_->window, true);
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
  while (timer.elapsed() < duration_ms)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
  animating_ = false;
  scale_ = 1.0;
  opacity_ = 1.0;
  if (!widget_) return;
  if (showing) {
    set_editors_hidden(false);
    if (window_opacity_supported()) widget_->setWindowOpacity(1.0);
  }
  widget_->update();
}

void HostView::show_animated(Animation kind, int duration_ms) {
  if (dead_ || !widget_) return;
  if (kind == Animation::kNone || duration_ms <= 0) {
    rt::set_window_shown(core_->window, true);
    return;
  }
  play(0.1, 1.0, 0.0, 1.0, duration_ms, true);
}

void HostView::before_hide_on_close() {
  if (dead_ || !widget_ || !widget_->isVisible()) return;
  Animation kind;
  {
    std::lock_guard lock(core_->mutex);
    kind = core_->close_animation;
  }
  if (kind == Animation::kSwell) play(1.0, 1.5, 1.0, 0.0, 200, false);
  if (kind == Animation::kZoom) play(1.0, 0.1, 1.0, 0.0, 200, false);
}

// --- lifetime ------------------------------------------------------------------------------

void HostView::window_destroyed() {
  if (dead_) return;
  dead_ = true;
  fades_.clear();
  {
    std::lock_guard lock(core_->mutex);
    core_->attached = false;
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

// --- edit boxes ----------------------------------------------------------------------------

void HostView::create_editor(const std::shared_ptr<ControlImpl>& control) {
  if (dead_ || !widget_) return;
  QWidget* editor = make_editor(control, widget_);
  if (!editor) return;
  editor->setProperty("kit_id", control->id);
  editor->installEventFilter(this);
  bool visible;
  {
    std::lock_guard lock(core_->mutex);
    visible = control->visible && control->alive;
  }
  editor->setVisible(visible && !animating_);
  editors_[control->id] = editor;
}

void HostView::set_editor_text(int id, const Text& text) {
  auto it = editors_.find(id);
  if (it != editors_.end() && it->second) set_editor_contents(it->second, text);
}

void HostView::control_removed(int id) {
  interaction_.forget(id);
  looks_.erase(id);
  targets_.erase(id);
  fades_.erase({id, FadeChannel::kHover});
  fades_.erase({id, FadeChannel::kPress});
  auto it = editors_.find(id);
  if (it != editors_.end()) {
    if (it->second) it->second->deleteLater();
    editors_.erase(it);
  }
  if (widget_) widget_->update();
}

void HostView::control_changed(int id) {
  bool visible = false, enabled = false;
  std::vector<int> order;
  {
    std::lock_guard lock(core_->mutex);
    for (const auto& c : core_->controls) {
      order.push_back(c->id);
      if (c->id == id) visible = c->visible, enabled = c->enabled;
    }
  }
  if (!visible || !enabled) interaction_.forget(id);
  auto it = editors_.find(id);
  if (it != editors_.end() && it->second) {
    it->second->setVisible(visible && !animating_);
    it->second->setEnabled(enabled);
  }
  // Editors keep the hosts' stacking among themselves.
  for (int key : order) {
    auto e = editors_.find(key);
    if (e != editors_.end() && e->second) e->second->raise();
  }
  update_looks();
}

}  // namespace kit
