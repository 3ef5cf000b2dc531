#pragma once
// Drawing the host's window and its controls (window thread only).

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <vector>

#include "kit/control_impl.h"
#include "kit/picture.h"

namespace kit {

// What painting needs of a control, copied under the host's lock.
struct ControlSnapshot {
  int id = 0;
  Kind kind = Kind::Label;
  QRect rect;
  QString text;
  QColor text_colour;
  Font font;
  TextEffect text_effect = TextEffect::kNone;
  QColor effect_colour;
  int corner_radius = 0;
  Alignment alignment = Alignment::kLeft;
  bool wrapping = false;
  BorderStyle border_style = BorderStyle::kNone;
  std::optional<QColor> background;
  ShownPicture picture;
  DrawMode draw_mode = DrawMode::kStretched;
  ShownPicture normal, hover, pressed;
  int picture_mode = 1;
};

ControlSnapshot snapshot_of(const ControlImpl& control, int host_roundness);

// The part of the window a control draws on (its rectangle, and the glow of its text and a
// pressed button's shifted text beyond it); called under the host's lock.
QRect drawn_area(const ControlImpl& control);

// The control's current look: 0..1 toward hover (or focus) and toward pressed.
struct Look {
  double hover = 0;
  double press = 0;
};

void paint_control(QPainter& painter, const ControlSnapshot& control, const Look& look);

// A picture in a box in a draw mode (see is_natural_size), cut at the box's edges.
void draw_picture(QPainter& painter, const ShownPicture& picture, const QRect& rect,
                  DrawMode mode);

// The one-pixel frame 0xFF646464 on the rectangle's edge pixels.
void draw_frame(QPainter& painter, const QRect& rect);

// Text with TextEffect::kGlow: a soft glow (the text's shape blurred, in the effect colour)
// under it.
void draw_text(QPainter& painter, const QRect& rect, int flags, const QString& text,
               const QFont& font, const QColor& colour, TextEffect effect,
               const QColor& effect_colour);

// Title-bar buttons, right to left: close, maximise (flag 8 only), minimise, the third button.
struct TitleButton {
  int key;   // negative: the interaction key
  int flag;  // the title flag, also the identity passed to the click routine
  QRect rect;
};
std::vector<TitleButton> title_buttons(int window_width, int title_flags);

struct TitleBarLook {
  QString title;
  QImage icon;
  bool dark_background = true;
  int hovered_key = 0;
  int pressed_key = 0;
};
void paint_title_bar(QPainter& painter, int window_width, int title_flags,
                     const TitleBarLook& look);

}  // namespace kit
