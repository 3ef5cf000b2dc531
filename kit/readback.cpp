// Read-back of what hosts and controls were given: each getter copies the stored values
// under the host's lock and changes nothing.

#include "kit/host_impl.h"

namespace kit {

// --- ExHost --------------------------------------------------------------------------------

HostSettings ExHost::Settings() const {
  auto c = impl_->core();
  // Takes no lock, unlike the other getters here, because nothing writes the settings once the
  // host is attached. Without a core the caller gets default settings.
  return c ? c->settings : HostSettings{};  // fixed after Attach
}

HostAnimations ExHost::Animations() const {
  auto c = impl_->core();
  if (!c) return {};
  std::lock_guard lock(c->mutex);
  // Filled by position, so the order must match the members of HostAnimations.
  return {c->show_kind, c->show_duration_ms, c->close_animation};
}

std::vector<int> ExHost::StackingOrder() const {
  auto c = impl_->core();
  if (!c) return {};
  std::lock_guard lock(c->mutex);
  std::vector<int> ids;
  // detach_control erases a control from this list under the same lock, so a detached one no
  // longer appears.
  for (const auto& control : c->controls) ids.push_back(control->id);
  return ids;
}

// --- controls ------------------------------------------------------------------------------

int ExControl::TypeCode() const {
  auto c = current();
  if (!c) return kNone;
  std::lock_guard lock(c->host->mutex);
  // A handle can outlast its control's time on the host: detach_control clears alive under this
  // lock, and the type then reads as kNone. The Options getters skip this check and return the
  // last stored values.
  return c->alive ? type_code(c->kind) : kNone;
}

// The picture returned is the bytes handed over, not the decoded image; set_picture stores them
// before decoding, so they can be ahead of what is drawn.
PictureBoxOptions ExPictureBox::Options() const {
  auto c = current();
  if (!c) return {};
  std::lock_guard lock(c->host->mutex);
  return {.window = c->host->window,
          .rect = c->rect,
          .picture = c->picture.bytes,
          .draw_mode = c->draw_mode,
          .border_style = c->border_style,
          .background_colour = c->background,
          .animate = c->animate,
          .visible = c->visible};
}

ButtonOptions ExButton::Options() const {
  auto c = current();
  if (!c) return {};
  std::lock_guard lock(c->host->mutex);
  return {.window = c->host->window,
          .rect = c->rect,
          .text = c->text,
          .text_colour = c->text_colour,
          .font = c->font,
          .text_effect = c->text_effect,
          .effect_colour = c->effect_colour,
          .corner_radius = c->corner_radius,
          .visible = c->visible};
}

PictureButtonPictures ExPictureButton::Pictures() const {
  auto c = current();
  if (!c) return {};
  std::lock_guard lock(c->host->mutex);
  // The mode comes back as stored, not as drawn: 5 reads back as 5, though button_draw_mode treats
  // it as centred.
  return {c->picture_mode, c->normal.bytes, c->hover.bytes, c->pressed.bytes};
}

LabelOptions ExLabel::Options() const {
  auto c = current();
  if (!c) return {};
  std::lock_guard lock(c->host->mutex);
  return {.window = c->host->window,
          .rect = c->rect,
          .text = c->text,
          .text_colour = c->text_colour,
          .font = c->font,
          .text_effect = c->text_effect,
          .effect_colour = c->effect_colour,
          .alignment = c->alignment,
          .wrapping = c->wrapping,
          .border_style = c->border_style,
          .visible = c->visible};
}

EditOptions 编辑框_Ex::Options() const {
  auto c = current();
  if (!c) return {};
  std::lock_guard lock(c->host->mutex);
  // Starts from the whole stored options, then replaces the four values the control keeps outside
  // them; the text comes from edit_text, so whatever edit.text holds is not reported.
  EditOptions o = c->edit;
  o.window = c->host->window;
  o.rect = c->rect;
  o.text = c->edit_text;
  o.visible = c->visible;
  return o;
}

}  // namespace kit
