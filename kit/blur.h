#pragma once
// Blur-behind where the platform offers it.

class QWidget;

namespace kit {

// On X11, asks the compositor to blur what lies behind the whole window; nothing elsewhere.
void enable_blur_behind(QWidget* window);

}  // namespace kit
