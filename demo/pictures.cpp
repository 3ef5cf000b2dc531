/*
 * Draws the store's pictures with Qt and returns them as encoded PNG or JPEG bytes. Each public
 * method makes a key and hands a drawing function to the cache, which runs it only when the key is
 * missing. A drawing starts from a coloured background, lays shadowed text over it and is then
 * encoded. It depends only on the theme's fields and the preview number, so it can be dropped and
 * drawn again. QImage is used throughout because Qt allows painting on it outside the GUI thread,
 * but drawing text still needs a QGuiApplication to exist.
 */
#include "demo/pictures.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

namespace demo {
namespace {

constexpr size_t kCacheLimit = 128u << 20;  // bytes; past it the cache starts again

// Theme names are stored ready for markup. Painted text is not parsed as HTML, so "&amp;" would
// show literally; this is the one entity turned back.
QString display_name(const Theme& theme) {
  return QString::fromUtf8(theme.name).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

QFont font(int pixel_size, bool bold) {
  QFont f;
  // Qt tries the families in order. Those with Chinese glyphs come first because names and
  // captions are Chinese.
  f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK"),
                 QStringLiteral("Noto Serif CJK SC"), QStringLiteral("DejaVu Sans")});
  // Pixels, not points, so the text fits its rectangles whatever the image's resolution setting.
  f.setPixelSize(pixel_size);
  f.setBold(bold);
  return f;
}

// Text with a dark shadow, so it reads on any background colour.
void shadowed_text(QPainter& p, const QRect& rect, int flags, const QString& text) {
  // The shadow goes first; drawn second, it would darken the white text.
  p.setPen(QColor(0, 0, 0, 140));
  p.drawText(rect.translated(2, 2), flags, text);
  p.setPen(Qt::white);
  p.drawText(rect, flags, text);
}

// `hue` may exceed 359 but must not be negative, since % keeps the sign and would give an invalid
// colour.
QImage background(int width, int height, int hue) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(0, 0, width, height);
  gradient.setColorAt(0, QColor::fromHsv(hue % 360, 170, 245));
  gradient.setColorAt(1, QColor::fromHsv((hue + 70) % 360, 230, 150));
  // A new QImage holds undefined pixels, so this fill must cover all of it before the translucent
  // circles are blended in.
  p.fillRect(image.rect(), gradient);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 5; ++i) {  // a few soft circles, placed by the hue
    // For width 224 the radius is 44 plus 0 to 73. Centres always fall inside the picture, and
    // what reaches past the edge is clipped.
    const int r = width / 5 + (hue * (i + 3)) % (width / 3);
    p.setBrush(QColor(255, 255, 255, 28 + i * 6));
    p.drawEllipse(QPoint((hue * 37 + i * 91) % width, (hue * 53 + i * 149) % height), r, r);
  }
  return image;
}

std::string encode(const QImage& image, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  // The length is passed explicitly because picture data contains zero bytes.
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// 47 shares no factor with 360, so neighbouring ids lie 47 degrees apart and a hue returns only
// after 360 ids. Id 10 gives 470 % 360 = 110.
int theme_hue(const Theme& theme) { return (theme.id * 47) % 360; }

std::string draw_thumbnail(const Theme& theme) {
  QImage image = background(224, 288, theme_hue(theme));
  QPainter p(&image);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(font(52, true));
  shadowed_text(p, QRect(0, 20, 224, 70), Qt::AlignCenter, QString::number(theme.id));
  p.setFont(font(26, true));
  shadowed_text(p, QRect(10, 100, 204, 130), Qt::AlignCenter | Qt::TextWordWrap,
                display_name(theme));
  p.setFont(font(22, false));
  shadowed_text(p, QRect(0, 236, 224, 40), Qt::AlignCenter, QString::fromUtf8(theme.charge));
  // The painter must be finished before the image is read for encoding.
  p.end();
  return encode(image, "PNG", -1);
}

std::string draw_preview(const Theme& theme, int number) {
  const bool large = number > 5;
  const int width = large ? 360 : 242, height = large ? 640 : 430;
  // Each number shifts the hue by 29 degrees, so neighbouring previews of one theme differ in
  // colour.
  QImage image = background(width, height, theme_hue(theme) + number * 29);
  QPainter p(&image);
  p.setRenderHint(QPainter::TextAntialiasing);
  // Text sizes and positions scale with this: 242 / 12 gives 20, so the fonts are 60, 30, 80 and
  // 20 pixels high; width 360 gives 30 and 90, 45, 120 and 30.
  const int unit = width / 12;
  p.setFont(font(unit * 3, true));
  shadowed_text(p, QRect(0, height / 10, width, unit * 4), Qt::AlignCenter,
                QString::number(theme.id));
  p.setFont(font(unit * 3 / 2, true));
  shadowed_text(p, QRect(unit / 2, height / 10 + unit * 5, width - unit, unit * 8),
                Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, display_name(theme));
  p.setFont(font(unit * 4, true));
  shadowed_text(p, QRect(0, height - unit * 10, width, unit * 5), Qt::AlignCenter,
                QString::number(number));
  p.setFont(font(unit, false));
  shadowed_text(p, QRect(0, height - unit * 5, width, unit * 3), Qt::AlignCenter,
                QStringLiteral("预览 %1 / %2").arg(number).arg(5 + theme.extra_previews));
  p.end();
  return encode(image, "JPEG", 85);
}

std::string draw_placeholder() {
  QImage image(224, 288, QImage::Format_RGB32);
  image.fill(QColor(0xdd, 0xdd, 0xdd));
  return encode(image, "PNG", -1);
}

}  // namespace

template <typename Draw>
std::string PictureStore::cached(const std::string& key, Draw draw) {
  // Held while drawing too, so two requests for one picture draw it once. `draw` must not call
  // back into the store: the mutex is not recursive.
  std::lock_guard lock(mutex_);
  auto found = cache_.find(key);
  if (found != cache_.end()) return found->second;
  std::string bytes = draw();
  // Checked before adding, so the total stays within the limit unless a single picture exceeds it.
  // Callers hold copies, so clearing does not touch their bytes.
  if (cached_bytes_ + bytes.size() > kCacheLimit) {
    cache_.clear();
    cached_bytes_ = 0;
  }
  // The key is known to be missing and the lock is still held, so the insertion succeeds and the
  // count stays true.
  cached_bytes_ += bytes.size();
  cache_.emplace(key, bytes);
  return bytes;
}

std::string PictureStore::thumbnail(const Theme& theme) {
  return cached("t" + std::to_string(theme.id), [&] { return draw_thumbnail(theme); });
}

std::string PictureStore::preview(const Theme& theme, int number) {
  // The dash keeps theme 1, preview 23 apart from theme 12, preview 3.
  return cached("p" + std::to_string(theme.id) + "-" + std::to_string(number),
                [&] { return draw_preview(theme, number); });
}

std::string PictureStore::placeholder() {
  return cached("placeholder", [] { return draw_placeholder(); });
}

}  // namespace demo
