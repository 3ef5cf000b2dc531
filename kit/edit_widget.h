#pragma once
// Real Qt editors for the kit's edit boxes (window thread only).

#include <QWidget>
#include <memory>

#include "kit/control_impl.h"

namespace kit {

// A QLineEdit (one line) or QPlainTextEdit (multi-line) over the control's rectangle, in the
// kit's colours, font and frame; keeps the control's cached text up to date.
QWidget* make_editor(const std::shared_ptr<ControlImpl>& control, QWidget* parent);

// Replaces the editor's whole text.
void set_editor_contents(QWidget* editor, const Text& text);

}  // namespace kit
