// The control objects: each create makes a fresh control instance with a new identity on the
// window's host; setters store under the host's lock and ask for a repaint.

#include <QWidget>

#include "kit/control_change.h"
#include "kit/host_view.h"
#include "kit/paint.h"
#include "runtime/window.h"
#include "runtime/window_native.h"

namespace kit {
namespace {

// Guards every ExControl's impl_ pointer (the object may be re-created on one thread while
// another asks for its identity).
std::mutex& g_object_mutex = *new std::mutex;  // never destroyed, as the objects may be static

// Runs `work` with the control's view on the window's thread (waits).
void with_view(const std::shared_ptr<ControlImpl>& c,
               const std::function<void(HostView&)>& work) {
  rt::run_on_window_thread([&] {
    if (HostView* view = c->host->view; view && !view->dead()) work(*view);
  });
}

// Tells the host's view about a change: at once on the window's thread (so the next input
// event already sees it), queued from any other thread.
void notify_view_later(const std::shared_ptr<ControlImpl>& c, void (HostView::*what)(int)) {
  std::weak_ptr<HostCore> weak = c->host;
  const int id = c->id;
  auto notify = [weak, id, what] {
    auto core = weak.lock();
    if (core && core->view && !core->view->dead()) (core->view->*what)(id);
  };
  if (rt::on_window_thread())
    notify();
  else
    rt::post_to_window_thread(notify);
}

// Shows, hides, enables or disables: the host's view (hit-testing, editors) follows at once.
void set_flag(const std::shared_ptr<ControlImpl>& c, bool ControlImpl::*field, bool value) {
  if (change(c, [&](ControlImpl& x) { return assign(x.*field, value); }))
    notify_view_later(c, &HostView::control_changed);
}

// The text fields a text button and a label take from their options.
template <typename Options>
void take_text(ControlImpl& c, const Options& o) {
  c.text = o.text;
  c.text_colour = o.text_colour;
  c.font = o.font;
  c.text_effect = o.text_effect;
  c.effect_colour = o.effect_colour;
}

}  // namespace

void repaint(const std::shared_ptr<ControlImpl>& c) {
  QRect area;
  {
    std::lock_guard lock(c->host->mutex);
    if (!c->alive) return;
    area = drawn_area(*c);
  }
  request_repaint(c->host, area);
}

// --- ExControl -----------------------------------------------------------------------------

ExControl::ExControl() = default;
ExControl::~ExControl() = default;

ControlImpl* ExControl::impl() const {
  std::lock_guard lock(g_object_mutex);
  return impl_.get();
}

std::shared_ptr<ControlImpl> begin_create(std::shared_ptr<ControlImpl>& slot, Kind kind,
                                          int window, const Rect& rect, bool visible) {
  auto core = find_core(window);
  std::shared_ptr<ControlImpl> old;
  {
    std::lock_guard lock(g_object_mutex);
    old = slot;
  }
  if (old) {
    detach_control(old);
    notify_view_later(old, &HostView::control_removed);
  }
  if (!core) {
    std::lock_guard lock(g_object_mutex);
    slot.reset();
    return nullptr;
  }
  auto c = std::make_shared<ControlImpl>(kind, core, next_identity());
  c->rect = {rect.left, rect.top, std::max(0, rect.width), std::max(0, rect.height)};
  c->visible = visible;
  return c;
}

int finish_create(std::shared_ptr<ControlImpl>& slot, const std::shared_ptr<ControlImpl>& c) {
  {
    std::lock_guard lock(c->host->mutex);
    if (!c->host->attached) c->alive = false;
    else c->host->controls.push_back(c);
  }
  {
    std::lock_guard lock(g_object_mutex);
    slot = c;
  }
  request_repaint(c->host);
  return c->alive ? c->id : 0;
}

int ExControl::Identity() const {
  auto c = current();
  if (!c) return 0;
  std::lock_guard lock(c->host->mutex);
  return c->alive ? c->id : 0;
}

bool ExControl::created() const { return Identity() != 0; }

void ExControl::Redraw() {
  auto c = current();
  if (!c) return;
  // On the window's thread the caller may keep the thread busy afterwards (a sheet reading
  // its thumbnails there), so a queued repaint would come too late: draw now.
  if (rt::on_window_thread()) {
    bool attached;
    {
      std::lock_guard lock(c->host->mutex);
      attached = c->host->attached && c->alive;
    }
    if (QWidget* widget = attached ? rt::window_widget(c->host->window) : nullptr) {
      widget->repaint();
      return;
    }
  }
  request_repaint(c->host);
}

void ExControl::ZOrder(ZPosition position, bool redraw) {
  auto c = current();
  if (position != ZPosition::kTop && position != ZPosition::kBottom) return;
  auto move = [&](ControlImpl& x) {
    auto& list = x.host->controls;
    if (list.empty() || (position == ZPosition::kTop ? list.back() : list.front()) == c) return false;
    std::erase(list, c);
    if (position == ZPosition::kTop) list.push_back(c);
    else list.insert(list.begin(), c);
    return true;
  };
  if (change(c, move, redraw)) notify_view_later(c, &HostView::control_changed);
}

Rect ExControl::rect() const {
  auto c = current();
  return load(c, &ControlImpl::rect);
}

void ExControl::Destroy() {
  std::shared_ptr<ControlImpl> c;
  {
    std::lock_guard lock(g_object_mutex);
    c.swap(impl_);
  }
  if (!c) return;
  detach_control(c);
  notify_view_later(c, &HostView::control_removed);
}

void ExControl::SetVisible(bool visible) { set_flag(current(), &ControlImpl::visible, visible); }

bool ExControl::Visible() const {
  auto c = current();
  return load(c, &ControlImpl::visible);
}

void ExControl::SetEnabled(bool enabled) { set_flag(current(), &ControlImpl::enabled, enabled); }

bool ExControl::Enabled() const {
  auto c = current();
  return load(c, &ControlImpl::enabled);
}

std::shared_ptr<ControlImpl> ExControl::current() const {
  std::lock_guard lock(g_object_mutex);
  return impl_;
}

// --- text button ---------------------------------------------------------------------------

int ExButton::CreateButton(const ButtonOptions& o) {
  auto c = begin_create(impl_, Kind::TextButton, o.window, o.rect, o.visible);
  if (!c) return 0;
  take_text(*c, o);
  c->corner_radius = o.corner_radius;
  return finish_create(impl_, c);
}

void ExButton::ButtonText(const Text& text) { store(current(), &ControlImpl::text, text); }
Text ExButton::ButtonText() const { return load(current(), &ControlImpl::text); }

void ExButton::ButtonEffectColour(Argb colour) {
  store(current(), &ControlImpl::effect_colour, std::optional<Argb>(colour));
}

Argb ExButton::ButtonEffectColour() const {
  auto c = current();
  if (!c) return 0;
  std::lock_guard lock(c->host->mutex);
  return c->effect_colour.value_or(automatic_effect_colour(c->text_colour));
}

void ExButton::ButtonFontStyle(int style) {
  change(current(), [&](ControlImpl& x) { return assign(x.font.style, style); });
}

int ExButton::ButtonFontStyle() const {
  auto c = current();
  if (!c) return 0;
  std::lock_guard lock(c->host->mutex);
  return c->font.style;
}

Argb ExButton::ButtonTextColour() const { return load(current(), &ControlImpl::text_colour); }

// --- label ---------------------------------------------------------------------------------

int ExLabel::CreateLabel(const LabelOptions& o) {
  auto c = begin_create(impl_, Kind::Label, o.window, o.rect, o.visible);
  if (!c) return 0;
  take_text(*c, o);
  c->alignment = o.alignment;
  c->wrapping = o.wrapping;
  c->border_style = o.border_style;
  return finish_create(impl_, c);
}

Text ExLabel::LabelText(const Text& text) {
  auto c = current();
  std::optional<Text> before;
  change(c, [&](ControlImpl& x) {
    before = x.text;
    return assign(x.text, text);
  });
  // A control that is gone changes no more, but still gives its last text.
  return before ? std::move(*before) : load(c, &ControlImpl::text);
}

Text ExLabel::LabelText() const { return load(current(), &ControlImpl::text); }

// --- edit box ------------------------------------------------------------------------------

int 编辑框_Ex::CreateEdit(const EditOptions& o) {
  auto c = begin_create(impl_, Kind::Edit, o.window, o.rect, o.visible);
  if (!c) return 0;
  c->edit = o;
  c->edit_text = o.text;
  c->text = o.text;
  c->text_colour = o.text_colour;
  c->font = o.font;
  c->border_style = o.border_style;
  const int id = finish_create(impl_, c);
  if (id) with_view(c, [&c](HostView& view) { view.create_editor(c); });
  return id;
}

// Always handed to the editor, even when it holds the same text: the cursor goes to the start.
void 编辑框_Ex::EditText(const Text& text) {
  auto c = current();
  auto keep = [&](ControlImpl& x) {
    x.edit_text = text;
    return true;
  };
  // The editor draws itself: nothing of the host's to repaint.
  if (change(c, keep, false))
    with_view(c, [&](HostView& view) { view.set_editor_text(c->id, text); });
}

Text 编辑框_Ex::EditText() const { return load(current(), &ControlImpl::edit_text); }

}  // namespace kit
