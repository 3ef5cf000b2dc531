#pragma once
// Decoding pictures handed to the kit; safe on any thread.

#include <QColor>
#include <QImage>

#include "kit/kit.h"

namespace kit {

// Decodes a whole image file with Qt's image reader (its allocation limit kept on); a null
// image for empty or undecodable bytes.
QImage decode_picture(const Bytes& bytes);

// The average colour an image shows, opaque, its pixels weighted by their alpha (transparent
// black for a null or wholly transparent image).
QColor average_colour(const QImage& image);

// 0.299 R + 0.587 G + 0.114 B below 192.
bool is_dark(QColor colour);

// The glow colour for a text colour when none is given.
Argb automatic_effect_colour(Argb text_colour);

inline QColor to_qcolor(Argb argb) {
  return QColor((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}

}  // namespace kit
