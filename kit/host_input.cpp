// The host's input: the window's mouse and key events and its editors' events become the
// interaction's state, the buttons' looks and the click and hover reports.

#include <QWindow>

#include "kit/host_view.h"

namespace kit {
namespace {

// Packs a point as Win32 mouse messages do: x in the low 16 bits, y in the high 16. (10, 20) gives
// 20 * 65536 + 10 = 1310730, and a negative x keeps to its own half thanks to the mask.
int lparam_of(QPoint p) { return (p.y() & 0xFFFF) << 16 | (p.x() & 0xFFFF); }

// Input the window's routines must not see while the window grows or fades.
bool held_back_while_animating(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Returning true uses the event up, so the window's routines don't see it; false lets it pass on.
bool HostView::window_event(QEvent* event) {
  if (dead_ || !widget_) return false;
  // Input delivered while the window grows or fades (the event loop holds queued input back,
  // but a synchronous delivery can still reach us) does nothing.
  if (animation_.running() && held_back_while_animating(event->type())) return true;
  switch (event->type()) {
    case QEvent::MouseMove:
      return on_move(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:  // a quick second press arrives as a double click
      return on_press(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
      return on_release(static_cast<QMouseEvent*>(event));
    case QEvent::Leave:
      return on_leave();
    case QEvent::KeyPress:
      return on_key(static_cast<QKeyEvent*>(event));
    case QEvent::EnabledChange:
      return on_enabled_change();
    case QEvent::Hide:
      // A hidden window may never get the release that would end the drag.
      dragging_ = false;
      return false;
    default:
      return false;
  }
}

bool HostView::on_move(const QMouseEvent* event) {
  // Global positions are used because the window moves under the cursor. The button test keeps a
  // drag whose release was missed from going on.
  if (dragging_ && (event->buttons() & Qt::LeftButton)) {
    widget_->move(event->globalPosition().toPoint() - drag_offset_);
    return true;
  }
  cursor_at(event->position().toPoint());
  return true;
}

bool HostView::on_press(const QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return true;
  // Brings the hovered key up to date first, as a press can come without a move before it.
  cursor_at(event->position().toPoint());
  const int key = interaction_.hovered();
  interaction_.press(key);
  // Key 0 means the press hit no control and no title button, so it may drag the window.
  if (key == 0 && core_->settings.drag_anywhere) {
    QWindow* handle = widget_->windowHandle();
    if (!handle || !handle->startSystemMove()) {
      dragging_ = true;  // the platform cannot move it: move it ourselves
      // Pressing at screen (500, 300) with the window at (400, 250) stores (100, 50); moving to
      // (520, 310) then puts the window at (420, 260).
      drag_offset_ = event->globalPosition().toPoint() - widget_->pos();
    }
  }
  update_looks();
  return true;
}

bool HostView::on_release(const QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return true;
  dragging_ = false;
  const QPoint pos = event->position().toPoint();
  const int key = Interaction::hit(hit_items(), pos);
  const int clicked = interaction_.release(key);
  cursor_at(pos);
  update_looks();
  // Comes last because the click routine may close the window or re-attach the host; state and
  // looks must be settled by then.
  if (clicked) report_click(clicked, pos);
  return true;
}

bool HostView::on_leave() {
  if (!widget_->isEnabled()) return false;  // a disabled window reports nothing
  // Only a real change is reported, so leaving with nothing hovered stays silent.
  if (interaction_.move(0)) {
    update_looks();
    report_hover(0);
  }
  return false;
}

bool HostView::on_key(const QKeyEvent* event) {
  if (tab(event, 0)) return true;
  const int k = event->key();
  if (k != Qt::Key_Return && k != Qt::Key_Enter && k != Qt::Key_Space) return false;
  const int key = interaction_.focused();
  // Title buttons have negative keys and so get no type here: the keyboard doesn't click them.
  const int type = key > 0 ? type_of(key) : kNone;
  // Holding the key down clicks once, as repeats are skipped. Enter and Space are used up even
  // when nothing is clicked.
  if (!event->isAutoRepeat() && (type == kTextButton || type == kPictureButtonType))
    report_click(key, QPoint());
  return true;
}

bool HostView::on_enabled_change() {
  if (!widget_->isEnabled()) {
    // Forgets the press, so that a release after the window is enabled again can't complete an old
    // click.
    interaction_.cancel_press();
    dragging_ = false;
    update_looks();
  }
  return false;
}

bool HostView::eventFilter(QObject* watched, QEvent* event) {
  // Objects without the property give 0 and are ignored. For editors, only Tab is swallowed below;
  // their other events still reach them.
  const int id = watched->property("kit_id").toInt();
  // An editor's enter and focus events still arrive while its window is disabled.
  if (id <= 0 || dead_ || !widget_ || !widget_->isEnabled()) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
      return tab(static_cast<QKeyEvent*>(event), id);
    case QEvent::FocusIn:
      // Keeps the kit's focus in step when an editor gets it from Qt, for example by a mouse
      // click, so the next Tab starts from there.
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
    case QEvent::MouseButtonRelease:
      return on_editor_release(static_cast<QWidget*>(watched), id,
                               static_cast<QMouseEvent*>(event));
    default:
      return false;
  }
}

bool HostView::on_editor_release(QWidget* editor, int id, const QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return false;
  // Qt sends the release to the widget that was pressed, even when the cursor has left it, so the
  // position has to be tested.
  const bool inside = editor->rect().contains(event->position().toPoint());
  const int clicked = interaction_.release(inside ? id : 0);
  // The report uses the parent's coordinates: (5, 6) in an editor placed at (50, 40) is reported
  // as (55, 46).
  if (clicked) report_click(clicked, editor->mapToParent(event->position().toPoint()));
  return false;
}

bool HostView::tab(const QKeyEvent* event, int from) {
  if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) return false;
  // Starts from the editor that got the key; 0 comes from the window itself and keeps the focus as
  // it is.
  if (from) interaction_.set_focus(from);
  // Qt usually delivers Shift+Tab as Key_Backtab, but a Tab with Shift held counts as backwards
  // too.
  const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
  interaction_.focus_next(hit_items(), back);
  apply_focus();
  return true;
}

void HostView::apply_focus() {
  const int key = interaction_.focused();
  auto editor = editors_.find(key);
  if (editor != editors_.end() && editor->second) {
    editor->second->setFocus(Qt::TabFocusReason);
  } else if (widget_) {
    // Drawn controls have no widget of their own, so the window takes the keyboard and on_key acts
    // for the focused one.
    widget_->setFocus(Qt::TabFocusReason);
  }
  update_looks();
}

void HostView::cursor_at(QPoint pos) {
  const int key = Interaction::hit(hit_items(), pos);
  if (interaction_.move(key)) {
    update_looks();
    report_hover(key);
  }
}

// --- reports -------------------------------------------------------------------------------

Callback HostView::handler(Callback HostCore::*which) const {
  // Copies the pointer and lets go of the lock before the caller runs it, so a routine may call
  // setters that take the same lock.
  std::lock_guard lock(core_->mutex);
  return (*core_).*which;
}

// Lays the title buttons out again at the present width to find the key's flag; 0 if none matches.
int HostView::title_flag(int key) const {
  if (widget_)
    for (const TitleButton& b : title_buttons(widget_->width(), core_->settings.title_flags))
      if (b.key == key) return b.flag;
  return 0;
}

void HostView::report_click(int key, QPoint pos) {
  const Callback click = handler(&HostCore::click);
  // Copied up front, so the report below needs nothing from the core once the window has been told
  // to close.
  const int window = core_->window;
  if (key < 0) {
    const int flag = title_flag(key);
    // The button's own action first; the close itself is carried out later by the runtime.
    if (flag == kTitleClose && widget_) widget_->close();
    if (flag == kTitleMinimise && widget_) widget_->showMinimized();
    if (click) click(window, flag, 0, lparam_of(pos), kTitleBarButton);
    return;
  }
  const int type = type_of(key);
  // A key with no type is dropped rather than reported.
  if (click && type != kNone) click(window, key, 0, lparam_of(pos), type);
}

void HostView::report_hover(int key) {
  const Callback hover = handler(&HostCore::hover);
  if (!hover) return;
  // Key 0 tells the routine that the cursor is over nothing. Title buttons are reported by flag,
  // controls by their identity.
  if (key == 0) {
    hover(core_->window, 0, 0, 0, kNone);
  } else if (key < 0) {
    hover(core_->window, title_flag(key), 0, 0, kTitleBarButton);
  } else {
    const int type = type_of(key);
    if (type != kNone) hover(core_->window, key, 0, 0, type);
  }
}

}  // namespace kit
