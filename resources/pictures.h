#pragma once
// The pictures built into the program, each a whole image file.

#include "runtime/text.h"

namespace res {

// Backgrounds 1..6: 1 a one-frame GIF89a, 2-6 baseline JPEGs. Empty for other numbers.
const rt::Bytes& builtin_background(int number);

// Button pictures 1..8: 135x135 RGBA PNGs. Empty for other numbers.
const rt::Bytes& builtin_button_picture(int number);

}  // namespace res
