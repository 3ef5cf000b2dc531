#pragma once
// Decoding pictures handed to the kit; safe on any thread.

#include <QColor>
#include <QImage>
#include <QRect>
#include <optional>

#include "kit/kit.h"

namespace kit {

// Decodes a whole image file with Qt's image reader (its allocation limit kept on); a null
// image for empty or undecodable bytes. For the host's background, whose average colour is
// taken from the whole picture.
QImage decode_picture(const Bytes& bytes);

// What a control keeps of a picture: no more than its box can show.
struct ShownPicture {
  QImage image;              // null when empty, undecodable or nothing shows: draws nothing
  std::optional<QPoint> at;  // a part cut for natural size: where it goes, from the box's corner
};

// Whether the mode shows the picture at its natural size (any mode but those is stretched).
inline bool is_natural_size(DrawMode mode) {
  return mode == DrawMode::kTopLeft || mode == DrawMode::kCentred || mode == DrawMode::kNatural;
}
// A picture button's picture mode as a draw mode: 1 stretched, any other centred.
inline DrawMode button_draw_mode(int picture_mode) {
  return picture_mode == 1 ? DrawMode::kStretched : DrawMode::kCentred;
}
// Where a picture of `size` goes at its natural size in `box`.
QRect natural_place(QSize size, const QRect& box, DrawMode mode);

// Decodes a picture and keeps what `box` shows of it in `mode`: at natural size the part inside
// the box (read with a clip where the format allows); stretched, a picture larger than the box
// drawn once at the box's size exactly as painting draws it. The whole file is never decoded
// beyond the reader's allocation limit (such a picture shows nothing).
ShownPicture fit_picture(const Bytes& bytes, const QRect& box, DrawMode mode);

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
