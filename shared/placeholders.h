#pragma once
// The forms' placeholders (the standard controls that mark where a window's kit controls go)
// and the texts of a form's definition, the same for both windows. Inline, as each is a few
// lines over the window runtime.

#include <span>
#include <string_view>

#include "kit/kit.h"
#include "runtime/window.h"

// The placeholder's rectangle in the loaded window, read at the moment of the call, so that
// moving a placeholder in the form moves its kit control. Any thread, as the runtime's getters.
inline kit::Rect placeholder_rect(const rt::FormWindow& form, std::string_view name) {
  return {rt::control_left(form, name), rt::control_top(form, name),
          rt::control_width(form, name), rt::control_height(form, name)};
}

// Hides the named placeholders of the loaded window, in the order given.
inline void hide_placeholders(rt::FormWindow& form, std::span<const char* const> names) {
  for (const char* name : names) rt::set_control_visible(form, name, false);
}

// A control's text in a form's definition.
struct FormText {
  const char* name;
  const rt::Text* text;
};

// Puts the title and the controls' texts into the form's definition (the texts live in another
// translation unit, so the definition's static initialiser cannot hold them). Window thread,
// before the form is loaded again.
inline void apply_form_texts(rt::FormWindow& form, const rt::Text& title,
                             std::span<const FormText> texts) {
  form.title = title;
  for (auto& control : form.controls)
    for (const FormText& entry : texts)
      if (control.name == entry.name) control.text = *entry.text;
}
