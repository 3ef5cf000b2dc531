// The control objects: each create makes a fresh control instance with a new identity on the
// window's host; setters store under the host's lock and ask for a repaint.

#include <QWidget>

#include "kit/control_impl.h"
#include "kit/host_view.h"
#include "kit/picture.h"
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

// Stores a new value under the lock; repaints when it changed.
template <typename T, typename V>
void store(const std::shared_ptr<ControlImpl>& c, T ControlImpl::*field, const V& value) {
  if (!c) return;
  {
    std::lock_guard lock(c->host->mutex);
    if (!c->alive || (*c).*field == value) return;
    (*c).*field = value;
  }
  request_repaint(c->host);
}

template <typename T>
T load(const std::shared_ptr<ControlImpl>& c, T ControlImpl::*field) {
  if (!c) return T{};
  std::lock_guard lock(c->host->mutex);
  return (*c).*field;
}

// Shows, hides, enables or disables: the host's view (hit-testing, editors) follows at once.
void set_flag(const std::shared_ptr<ControlImpl>& c, bool ControlImpl::*field, bool value) {
  if (!c) return;
  {
    std::lock_guard lock(c->host->mutex);
    if (!c->alive || (*c).*field == value) return;
    (*c).*field = value;
  }
  notify_view_later(c, &HostView::control_changed);
  request_repaint(c->host);
}

// The draw mode a control's pictures are kept for.
DrawMode kept_mode(const ControlImpl& c) {
  return c.kind == Kind::PictureButton ? button_draw_mode(c.picture_mode) : c.draw_mode;
}

// Decodes request `request` of a picture, unless a later one has been handed over meanwhile
// (the last picture set wins). A control decodes one picture at a time: a second caller waits.
void decode_into(const std::shared_ptr<ControlImpl>& c, Picture ControlImpl::*field,
                 uint64_t request, bool redraw) {
  std::lock_guard decoding(c->decode_mutex);
  Bytes bytes;
  QRect box;
  DrawMode mode;
  {
    std::lock_guard lock(c->host->mutex);
    if (!c->alive || ((*c).*field).request != request) return;
    bytes = ((*c).*field).bytes;
    box = QRect(c->rect.left, c->rect.top, c->rect.width, c->rect.height);
    mode = kept_mode(*c);
  }
  ShownPicture shown = fit_picture(bytes, box, mode);  // decoded outside the lock
  {
    std::lock_guard lock(c->host->mutex);
    if (!c->alive || ((*c).*field).request != request) return;
    ((*c).*field).keep(std::move(shown));
  }
  if (redraw) request_repaint(c->host);
}

// Takes the next request of a picture under the host's lock.
uint64_t next_request(Picture& picture) { return ++picture.request; }

void set_picture(const std::shared_ptr<ControlImpl>& c, Picture ControlImpl::*field,
                 const Bytes& bytes, bool redraw) {
  if (!c) return;
  uint64_t request;
  {
    std::lock_guard lock(c->host->mutex);
    if (!c->alive || ((*c).*field).bytes == bytes) return;
    ((*c).*field).bytes = bytes;
    request = next_request((*c).*field);
  }
  decode_into(c, field, request, redraw);
}

}  // namespace

// --- ExControl -----------------------------------------------------------------------------

ExControl::ExControl() = default;
ExControl::~ExControl() = default;

ControlImpl* ExControl::impl() const {
  std::lock_guard lock(g_object_mutex);
  return impl_.get();
}

// A fresh instance on the window's host, replacing (and removing) the earlier one.
static std::shared_ptr<ControlImpl> begin_create(std::shared_ptr<ControlImpl>& slot, Kind kind,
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

static int finish_create(std::shared_ptr<ControlImpl>& slot, const std::shared_ptr<ControlImpl>& c) {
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
  if (!c || (position != ZPosition::kTop && position != ZPosition::kBottom)) return;
  {
    std::lock_guard lock(c->host->mutex);
    if (!c->alive) return;
    auto& list = c->host->controls;
    std::erase(list, c);
    if (position == ZPosition::kTop) list.push_back(c);
    else list.insert(list.begin(), c);
  }
  notify_view_later(c, &HostView::control_changed);
  if (redraw) request_repaint(c->host);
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

// --- picture box ---------------------------------------------------------------------------

int ExPictureBox::CreatePictureBox(const PictureBoxOptions& o) {
  auto c = begin_create(impl_, Kind::PictureBox, o.window, o.rect, o.visible);
  if (!c) return 0;
  c->draw_mode = o.draw_mode;
  c->animate = o.animate;
  c->picture.bytes = o.picture;
  c->picture.keep(fit_picture(
      o.picture, QRect(o.rect.left, o.rect.top, c->rect.width, c->rect.height), o.draw_mode));
  c->border_style = o.border_style;
  c->background = o.background_colour;
  return finish_create(impl_, c);
}

void ExPictureBox::Picture(const Bytes& picture, bool redraw) {
  set_picture(current(), &ControlImpl::picture, picture, redraw);
}

Bytes ExPictureBox::Picture() const {
  auto c = current();
  if (!c) return {};
  std::lock_guard lock(c->host->mutex);
  return c->picture.bytes;
}

// --- text button ---------------------------------------------------------------------------

int ExButton::CreateButton(const ButtonOptions& o) {
  auto c = begin_create(impl_, Kind::TextButton, o.window, o.rect, o.visible);
  if (!c) return 0;
  c->text = o.text;
  c->text_colour = o.text_colour;
  c->font = o.font;
  c->text_effect = o.text_effect;
  c->effect_colour = o.effect_colour;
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
  auto c = current();
  if (!c) return;
  {
    std::lock_guard lock(c->host->mutex);
    if (!c->alive || c->font.style == style) return;
    c->font.style = style;
  }
  request_repaint(c->host);
}

int ExButton::ButtonFontStyle() const {
  auto c = current();
  if (!c) return 0;
  std::lock_guard lock(c->host->mutex);
  return c->font.style;
}

Argb ExButton::ButtonTextColour() const { return load(current(), &ControlImpl::text_colour); }

// --- picture button ------------------------------------------------------------------------

int ExPictureButton::CreateButton(int window, int left, int top, int width, int height) {
  auto c = begin_create(impl_, Kind::PictureButton, window, {left, top, width, height}, true);
  if (!c) return 0;
  return finish_create(impl_, c);
}

// A change between stretched and centred decodes the state pictures again for the new mode.
void ExPictureButton::PictureMode(int mode) {
  auto c = current();
  if (!c) return;
  constexpr Picture ControlImpl::*kStates[] = {&ControlImpl::normal, &ControlImpl::hover,
                                               &ControlImpl::pressed};
  uint64_t requests[3] = {0, 0, 0};
  {
    std::lock_guard lock(c->host->mutex);
    if (!c->alive || c->picture_mode == mode) return;
    const bool refit = button_draw_mode(mode) != button_draw_mode(c->picture_mode);
    c->picture_mode = mode;
    for (int i = 0; i < 3; ++i)
      if (refit && !((*c).*kStates[i]).bytes.empty()) requests[i] = next_request((*c).*kStates[i]);
  }
  for (int i = 0; i < 3; ++i)
    if (requests[i]) decode_into(c, kStates[i], requests[i], false);
  request_repaint(c->host);
}
void ExPictureButton::NormalPicture(const Bytes& p) {
  set_picture(current(), &ControlImpl::normal, p, true);
}
void ExPictureButton::HoverPicture(const Bytes& p) {
  set_picture(current(), &ControlImpl::hover, p, true);
}
void ExPictureButton::PressedPicture(const Bytes& p) {
  set_picture(current(), &ControlImpl::pressed, p, true);
}

// --- label ---------------------------------------------------------------------------------

int ExLabel::CreateLabel(const LabelOptions& o) {
  auto c = begin_create(impl_, Kind::Label, o.window, o.rect, o.visible);
  if (!c) return 0;
  c->text = o.text;
  c->text_colour = o.text_colour;
  c->font = o.font;
  c->text_effect = o.text_effect;
  c->effect_colour = o.effect_colour;
  c->alignment = o.alignment;
  c->wrapping = o.wrapping;
  c->border_style = o.border_style;
  return finish_create(impl_, c);
}

Text ExLabel::LabelText(const Text& text) {
  auto c = current();
  if (!c) return {};
  Text before;
  {
    std::lock_guard lock(c->host->mutex);
    before = c->text;
    if (!c->alive || before == text) return before;
    c->text = text;
  }
  request_repaint(c->host);
  return before;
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

void 编辑框_Ex::EditText(const Text& text) {
  auto c = current();
  if (!c) return;
  {
    std::lock_guard lock(c->host->mutex);
    if (!c->alive) return;
    c->edit_text = text;
  }
  with_view(c, [&](HostView& view) { view.set_editor_text(c->id, text); });
}

Text 编辑框_Ex::EditText() const { return load(current(), &ControlImpl::edit_text); }

}  // namespace kit
