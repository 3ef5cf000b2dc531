/*
 * Turns control and title-bar state into pixels. snapshot_of copies what painting needs out of a
 * control, and paint_control picks the painter for its kind and works from that copy plus a Look,
 * so the live control is not touched while drawing. Button, label and title texts all go through
 * draw_text, which lays the glow and clips the text. title_buttons supplies the rectangles for
 * both painting and hit testing, which keeps the two in agreement. drawn_area must cover
 * everything the painters put outside a control's rectangle, or partial repaints leave remnants.
 */
#include <string_view>
#include "kit/paint.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <algorithm>

#include "kit/picture.h"

namespace kit {
namespace {

// Must hold the one-pixel widening in draw_text plus kGlowRadius, 3 pixels in all, or the glow is
// cut off. drawn_area grows by the same margin.
constexpr int kGlowMargin = 4;
constexpr int kGlowRadius = 2;

// One box-blur pass along rows (horizontal) or columns over premultiplied ARGB.
void box_blur_pass(QImage& image, int radius, bool horizontal) {
  const int w = image.width(), h = image.height();
  const int lines = horizontal ? h : w, length = horizontal ? w : h;
  // The line is copied first because the running sums still need original values after at() has
  // overwritten those pixels.
  std::vector<uint32_t> line(length);
  auto at = [&](int l, int i) -> QRgb& {
    return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(l))[i]
                      : reinterpret_cast<QRgb*>(image.scanLine(i))[l];
  };
  const int window = 2 * radius + 1;
  for (int l = 0; l < lines; ++l) {
    for (int i = 0; i < length; ++i) line[i] = at(l, i);
    int sum[4] = {0, 0, 0, 0};
    auto add = [&](int i, int sign) {
      // Pixels beyond the ends count as zero while the divisor stays the full window, so the glow
      // thins out at the borders. With radius 2, a lone 255 becomes 51 on each of five pixels.
      if (i < 0 || i >= length) return;
      const uint32_t p = line[i];
      for (int c = 0; c < 4; ++c) sum[c] += sign * int((p >> (8 * c)) & 0xFF);
    };
    // Seeds the sum with all but the last pixel of the first window. The loop then adds the
    // entering pixel before writing and removes the leaving one after, so the cost does not grow
    // with the radius.
    for (int i = -radius; i < radius; ++i) add(i, 1);
    for (int i = 0; i < length; ++i) {
      add(i + radius, 1);
      uint32_t out = 0;
      // All four channels are averaged alike, so no colour value exceeds its alpha, as
      // premultiplied pixels require.
      for (int c = 0; c < 4; ++c) out |= uint32_t(std::min(255, sum[c] / window)) << (8 * c);
      at(l, i) = out;
      add(i - radius, -1);
    }
  }
}

int qt_alignment(Alignment alignment) {
  return alignment == Alignment::kCentred ? Qt::AlignHCenter
         : alignment == Alignment::kRight ? Qt::AlignRight
                                          : Qt::AlignLeft;
}

QColor mix(const QColor& a, const QColor& b, double t) {
  // Adding 0.5 rounds to nearest for these non-negative values: 70 toward 130 at 0.5 gives 100.
  auto m = [t](int x, int y) { return int(x + (y - x) * t + 0.5); };
  return QColor(m(a.red(), b.red()), m(a.green(), b.green()), m(a.blue(), b.blue()),
                m(a.alpha(), b.alpha()));
}

void paint_text_button(QPainter& painter, const ControlSnapshot& c, const Look& look) {
  // The face: translucent white, lighter under the cursor, darker while held down.
  const QColor normal(255, 255, 255, 70), hover(255, 255, 255, 130), pressed(0, 0, 0, 70);
  const QColor edge_normal(255, 255, 255, 110), edge_hover(255, 255, 255, 190);
  // The press is mixed over the hover result, so at full press the hover no longer shows in the
  // face. The edge follows the hover alone.
  QColor fill = mix(mix(normal, hover, look.hover), pressed, look.press);
  QColor edge = mix(edge_normal, edge_hover, look.hover);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(edge, 1));
  painter.setBrush(fill);
  // The half-pixel inset centres the one-pixel pen on the border pixels and keeps the outline
  // inside the rectangle.
  const QRectF face = QRectF(c.rect).adjusted(0.5, 0.5, -0.5, -0.5);
  if (c.corner_radius > 0)
    painter.drawRoundedRect(face, c.corner_radius, c.corner_radius);
  else
    painter.drawRect(face);
  painter.restore();
  const QFont font = make_font(c.font);
  const QString text =
      QFontMetrics(font).elidedText(c.text, Qt::ElideRight, std::max(0, c.rect.width() - 4));
  QRect text_rect = c.rect;
  // The nudge comes at the halfway point of the fade, in a single step. drawn_area reserves the
  // extra row below for it.
  if (look.press > 0.5) text_rect.translate(0, 1);
  draw_text(painter, text_rect, Qt::AlignCenter | Qt::TextSingleLine, text, font, c.text_colour,
            c.text_effect, c.effect_colour);
}

void paint_label(QPainter& painter, const ControlSnapshot& c) {
  const QFont font = make_font(c.font);
  int flags = qt_alignment(c.alignment);
  // Wrapped text starts at the top of the label, while a single line is centred vertically.
  flags |= c.wrapping ? (Qt::TextWordWrap | Qt::AlignTop) : (Qt::TextSingleLine | Qt::AlignVCenter);
  // A label draws no background.
  draw_text(painter, c.rect, flags, c.text, font, c.text_colour, c.text_effect, c.effect_colour);
  if (c.border_style == BorderStyle::kFrame) draw_frame(painter, c.rect);
}

void paint_picture_button(QPainter& painter, const ControlSnapshot& c, const Look& look) {
  // Cross-fade weights; a state whose picture did not decode draws nothing in its share.
  const double w_pressed = look.press;
  const double w_hover = look.hover * (1 - look.press);
  const double w_normal = 1 - w_hover - w_pressed;
  const DrawMode mode = button_draw_mode(c.picture_mode);
  auto draw = [&](const ShownPicture& picture, double weight) {
    if (weight <= 0.001 || picture.image.isNull()) return;
    painter.save();
    // Multiplied into the current opacity so that a fade of the whole window still applies.
    painter.setOpacity(painter.opacity() * std::min(1.0, weight));
    draw_picture(painter, picture, c.rect, mode);
    painter.restore();
  };
  draw(c.normal, w_normal);
  draw(c.hover, w_hover);
  draw(c.pressed, w_pressed);
}

// The window's icon, or a small rounded square in the title's ink when it has none.
void paint_title_icon(QPainter& painter, const QImage& icon, const QColor& ink) {
  // The icon ends at x = 24; paint_title_bar starts the text at 30, so moving one means moving the
  // other.
  const QRect icon_rect(8, 7, 16, 16);
  if (!icon.isNull()) {
    painter.drawImage(icon_rect, icon);
    return;
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(ink, 1.2));
  painter.setBrush(QColor(ink.red(), ink.green(), ink.blue(), 60));
  painter.drawRoundedRect(QRectF(icon_rect).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
  painter.restore();
}

// One title-bar button: its face under the cursor or the press, then its symbol.
void paint_title_button(QPainter& painter, const TitleButton& b, const TitleBarLook& look,
                        const QColor& ink) {
  // A key of 0 in the look means none and matches no button, since title_buttons gives out
  // negative keys. When a button is both hovered and pressed, the stronger pressed alpha wins.
  if (b.key == look.pressed_key || b.key == look.hovered_key) {
    const bool close = b.flag == kTitleClose;
    QColor fill = close ? QColor(232, 17, 35, b.key == look.pressed_key ? 230 : 190)
                        : QColor(ink.red(), ink.green(), ink.blue(), b.key == look.pressed_key ? 90 : 50);
    painter.fillRect(b.rect, fill);
  }
  painter.setPen(QPen(ink, 1.3));
  const QPointF c = QRectF(b.rect).center();
  switch (b.flag) {
    case kTitleClose:
      painter.drawLine(c + QPointF(-4.5, -4.5), c + QPointF(4.5, 4.5));
      painter.drawLine(c + QPointF(-4.5, 4.5), c + QPointF(4.5, -4.5));
      break;
    case kTitleMinimise:
      painter.drawLine(c + QPointF(-5, 0.5), c + QPointF(5, 0.5));
      break;
    case kTitleMaximise:
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(QRectF(c.x() - 4.5, c.y() - 4.5, 9, 9));
      break;
    default:  // the third button: a small downward chevron
      painter.drawLine(c + QPointF(-4.5, -2), c + QPointF(0, 2.5));
      painter.drawLine(c + QPointF(0, 2.5), c + QPointF(4.5, -2));
      break;
  }
}

}  // namespace

ControlSnapshot snapshot_of(const ControlImpl& c, int host_roundness) {
  // Reads the live control, so the caller holds the host's mutex, as paint_controls does.
  ControlSnapshot s;
  s.id = c.id;
  s.kind = c.kind;
  s.rect = QRect(c.rect.left, c.rect.top, c.rect.width, c.rect.height);
  // Only what can be seen is converted and laid out: a line shows at most about one character
  // per pixel of its width, a wrapped label no more than its lines of that. A text of many
  // megabytes (a page whose markup lets one field run on) must not be shaped at every repaint.
  const size_t width = static_cast<size_t>(std::max(0, c.rect.width)) + 2;
  // Allows for lines as low as 4 pixels. A wrapped label of 100 by 40 gets 102 characters on 11
  // lines, so at most 4488 bytes are converted.
  const size_t lines = c.wrapping ? static_cast<size_t>(std::max(0, c.rect.height)) / 4 + 1 : 1;
  const size_t visible_bytes = 4 * width * lines;  // a character takes at most 4 bytes
  // Taking the substring of a view copies nothing and stops at the text's end when the text is
  // shorter than the limit.
  const std::string_view text(c.text);
  s.text = QString::fromStdString(rt::to_utf8(text.substr(0, visible_bytes)));
  s.text_colour = to_qcolor(c.text_colour);
  s.font = c.font;
  s.text_effect = c.text_effect;
  // An effect colour left out is derived from the text colour here, and a missing corner radius
  // falls back to the host's, so the painters see settled values.
  s.effect_colour = to_qcolor(c.effect_colour.value_or(automatic_effect_colour(c.text_colour)));
  s.corner_radius = c.corner_radius.value_or(host_roundness);
  s.alignment = c.alignment;
  s.wrapping = c.wrapping;
  s.border_style = c.border_style;
  if (c.background) s.background = to_qcolor(*c.background);
  s.picture = c.picture.shown();
  s.draw_mode = c.draw_mode;
  s.normal = c.normal.shown();
  s.hover = c.hover.shown();
  s.pressed = c.pressed.shown();
  s.picture_mode = c.picture_mode;
  return s;
}

QRect drawn_area(const ControlImpl& c) {
  QRect area(c.rect.left, c.rect.top, c.rect.width, c.rect.height);
  // The other kinds stay inside their rectangle, so it is their whole area.
  if (c.kind != Kind::TextButton && c.kind != Kind::Label) return area;
  if (c.kind == Kind::TextButton) area.adjust(0, 0, 0, 1);  // the text moves down when pressed
  // A glowing button at (10, 10) of 80 by 24 first becomes 80 by 25, then 88 by 33 at (6, 6).
  if (c.text_effect == TextEffect::kGlow)
    area.adjust(-kGlowMargin, -kGlowMargin, kGlowMargin, kGlowMargin);
  return area;
}

void draw_picture(QPainter& painter, const ShownPicture& picture, const QRect& rect,
                  DrawMode mode) {
  const QImage& image = picture.image;
  if (image.isNull() || rect.isEmpty()) return;
  painter.save();
  // Natural-size pictures can be larger than the box; the clip cuts them at its edges while
  // respecting any clip already set.
  painter.setClipRect(rect, Qt::IntersectClip);
  if (!is_natural_size(mode)) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, image);
  } else if (picture.at) {  // the part the box shows, where it was cut from
    // The stored offset counts from the box's top-left corner, so the cut-out part lands where the
    // full picture would have shown it.
    painter.drawImage(rect.topLeft() + *picture.at, image);
  } else {
    painter.drawImage(natural_place(image.size(), rect, mode).topLeft(), image);
  }
  painter.restore();
}

void draw_frame(QPainter& painter, const QRect& rect) {
  if (rect.isEmpty()) return;
  painter.save();
  // Smoothing could spread the strips over neighbouring pixels, so it is switched off for the
  // frame.
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QColor grey(100, 100, 100, 255);
  // Four one-pixel strips, exactly on the edge pixels.
  painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), grey);
  // QRect's bottom() and right() name the last row and column inside the rectangle, so these
  // strips do not spill over.
  painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), grey);
  painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), grey);
  painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), grey);
  painter.restore();
}

void draw_text(QPainter& painter, const QRect& rect, int flags, const QString& text,
               const QFont& font, const QColor& colour, TextEffect effect,
               const QColor& effect_colour) {
  if (text.isEmpty() || rect.isEmpty()) return;
  if (effect == TextEffect::kGlow && effect_colour.alpha() > 0) {
    const int m = kGlowMargin;
    QImage glow(rect.size() + QSize(2 * m, 2 * m), QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    {
      // The inner block ends this painter before the blur passes write to the image's pixels
      // directly.
      QPainter gp(&glow);
      gp.setFont(font);
      QColor solid = effect_colour;
      // The text is drawn nine times over itself, so a translucent pen would build up unevenly. It
      // is drawn opaque, and the colour's alpha is applied once when the finished glow is placed.
      solid.setAlpha(255);
      gp.setPen(solid);
      // The shape, widened by a pixel each way, then blurred.
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          gp.drawText(QRect(QPoint(m + dx, m + dy), rect.size()), flags, text);
    }
    // A pass along the rows followed by one along the columns gives a 5 by 5 box blur at far less
    // work than a direct one.
    box_blur_pass(glow, kGlowRadius, true);
    box_blur_pass(glow, kGlowRadius, false);
    painter.save();
    painter.setOpacity(painter.opacity() * effect_colour.alphaF());
    painter.drawImage(rect.topLeft() - QPoint(m, m), glow);
    painter.restore();
  }
  painter.save();
  painter.setFont(font);
  painter.setPen(colour);
  // Set after the glow is drawn: the text is held to the rectangle, while the glow may reach past
  // it by the margin.
  painter.setClipRect(rect, Qt::IntersectClip);
  painter.drawText(rect, flags, text);
  painter.restore();
}

void paint_control(QPainter& painter, const ControlSnapshot& c, const Look& look) {
  switch (c.kind) {
    case Kind::PictureBox:
      // Filled first so that it shows through transparent parts of the picture and around one
      // smaller than the box.
      if (c.background) painter.fillRect(c.rect, *c.background);
      draw_picture(painter, c.picture, c.rect, c.draw_mode);
      if (c.border_style == BorderStyle::kFrame) draw_frame(painter, c.rect);
      break;
    case Kind::TextButton:
      paint_text_button(painter, c, look);
      break;
    case Kind::Label:
      paint_label(painter, c);
      break;
    case Kind::PictureButton:
      paint_picture_button(painter, c, look);
      break;
    case Kind::Edit:
      break;  // a real editor widget draws itself
  }
}

std::vector<TitleButton> title_buttons(int window_width, int flags) {
  std::vector<TitleButton> buttons;
  const int w = 28, h = 22, top = 4;
  // Buttons are laid from the right edge leftward, and an absent flag leaves no gap. In a window
  // 400 wide with close and minimise, they start at x = 366 and 338.
  int right = window_width - 6;
  auto add = [&](int key, int flag) {
    buttons.push_back({key, flag, QRect(right - w, top, w, h)});
    right -= w;
  };
  if (flags & kTitleClose) add(-1, kTitleClose);
  if (flags & kTitleMaximise) add(-4, kTitleMaximise);
  if (flags & kTitleMinimise) add(-2, kTitleMinimise);
  if (flags & kTitleExtraButton) add(-3, kTitleExtraButton);
  return buttons;
}

void paint_title_bar(QPainter& painter, int window_width, int flags, const TitleBarLook& look) {
  const QColor ink = look.dark_background ? QColor(255, 255, 255, 250) : QColor(0, 0, 0, 250);
  // The glow takes the opposite shade to the ink, which keeps the title readable over a busy
  // picture.
  const QColor glow = look.dark_background ? QColor(0, 0, 0, 120) : QColor(255, 255, 255, 150);
  int text_left = 10;
  if (flags & kTitleIcon) {
    paint_title_icon(painter, look.icon, ink);
    text_left = 30;
  }
  const auto buttons = title_buttons(window_width, flags);
  // The last button in the list is the leftmost, so the title must end before it: with only close
  // in a 400-wide window, the text stops at 362.
  const int text_right = buttons.empty() ? window_width - 8 : buttons.back().rect.left() - 4;
  if ((flags & kTitleText) && !look.title.isEmpty()) {
    QFont font = make_font(Font{});
    // Width is held at zero or more in narrow windows, and draw_text draws nothing in an empty
    // rectangle.
    const QRect r(text_left, 4, std::max(0, text_right - text_left), 22);
    const QString text = QFontMetrics(font).elidedText(look.title, Qt::ElideRight, r.width());
    draw_text(painter, r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text, font, ink,
              TextEffect::kGlow, glow);
  }
  // paint_title_button changes the pen and brush without restoring them, so the whole row is
  // bracketed here.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const TitleButton& b : buttons) paint_title_button(painter, b, look, ink);
  painter.restore();
}

}  // namespace kit
