// The picture box and the picture button: a picture handed over is decoded for the control's
// box outside the host's lock, and the last one handed over wins.

#include "kit/control_change.h"
#include "kit/picture.h"

namespace kit {
namespace {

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
  auto keep = [&](ControlImpl& x) {
    if ((x.*field).request != request) return false;
    (x.*field).keep(std::move(shown));
    return true;
  };
  change(c, keep, redraw);
}

// Takes the next request of a picture under the host's lock.
uint64_t next_request(Picture& picture) { return ++picture.request; }

void set_picture(const std::shared_ptr<ControlImpl>& c, Picture ControlImpl::*field,
                 const Bytes& bytes, bool redraw) {
  uint64_t request = 0;
  auto hand_over = [&](ControlImpl& x) {
    if (!assign((x.*field).bytes, bytes)) return false;
    request = next_request(x.*field);
    return true;
  };
  if (change(c, hand_over, false)) decode_into(c, field, request, redraw);
}

}  // namespace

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

// --- picture button ------------------------------------------------------------------------

int ExPictureButton::CreateButton(int window, int left, int top, int width, int height) {
  auto c = begin_create(impl_, Kind::PictureButton, window, {left, top, width, height}, true);
  if (!c) return 0;
  return finish_create(impl_, c);
}

// A change between stretched and centred decodes the state pictures again for the new mode.
void ExPictureButton::PictureMode(int mode) {
  auto c = current();
  constexpr Picture ControlImpl::*kStates[] = {&ControlImpl::normal, &ControlImpl::hover,
                                               &ControlImpl::pressed};
  uint64_t requests[3] = {0, 0, 0};
  auto set_mode = [&](ControlImpl& x) {
    const bool refit = button_draw_mode(mode) != button_draw_mode(x.picture_mode);
    if (!assign(x.picture_mode, mode)) return false;
    for (int i = 0; i < 3; ++i)
      if (refit && !(x.*kStates[i]).bytes.empty()) requests[i] = next_request(x.*kStates[i]);
    return true;
  };
  // Drawn once all three are decoded for the new mode.
  if (!change(c, set_mode, false)) return;
  for (int i = 0; i < 3; ++i)
    if (requests[i]) decode_into(c, kStates[i], requests[i], false);
  repaint(c);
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

}  // namespace kit
