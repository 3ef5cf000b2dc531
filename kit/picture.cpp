#include "kit/picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include "kit/paint.h"

namespace kit {
namespace {

constexpr QImage::Format kDrawn = QImage::Format_ARGB32_Premultiplied;

// A reader over the caller's bytes, which must outlive it.
struct Reading {
  explicit Reading(const Bytes& bytes)
      : data(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))),
        buffer(&data) {
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    reader.setDecideFormatFromContent(true);
  }
  QByteArray data;
  QBuffer buffer;
  QImageReader reader;
};

// Whether an image of `size` in `format` stays within the reader's allocation limit, counted as
// the reader counts the image it allocates.
bool within_limit(QSize size, QImage::Format format) {
  const qint64 limit_mb = QImageReader::allocationLimit();
  if (limit_mb <= 0) return true;
  const qint64 depth = QImage::toPixelFormat(format).bitsPerPixel();
  const qint64 line = ((qint64(size.width()) * depth + 31) >> 5) << 2;
  return depth > 0 && line * size.height() <= limit_mb << 20;
}

// The part of a picture of `size` that `box` shows at natural size, and where that part goes
// from the box's corner.
struct Part {
  QRect rect;
  QPoint at;
};
Part shown_part(QSize size, const QRect& box, DrawMode mode) {
  const QRect place = natural_place(size, box, mode);
  const QRect shown = place & box;
  return {shown.translated(-place.topLeft()), shown.topLeft() - box.topLeft()};
}

// A decoded picture at natural size: kept whole when the box shows all of it, else cut.
ShownPicture cut(const QImage& image, const QRect& box, DrawMode mode) {
  if (image.isNull()) return {};
  const Part part = shown_part(image.size(), box, mode);
  if (part.rect.size() == image.size()) return {image.convertToFormat(kDrawn), {}};
  return {image.copy(part.rect).convertToFormat(kDrawn), part.at};
}

// At natural size only the part the box shows is read, where the format can read a part (and
// the whole picture would have stayed within the limit, so that such a one still shows
// nothing); otherwise it is cut from the whole.
ShownPicture natural(QImageReader& reader, const QRect& box, DrawMode mode) {
  const QSize size = reader.size();
  if (size.isValid() && reader.supportsOption(QImageIOHandler::ClipRect) &&
      within_limit(size, reader.imageFormat())) {
    const Part part = shown_part(size, box, mode);
    if (part.rect.isEmpty()) return {};
    if (part.rect.size() != size) {
      reader.setClipRect(part.rect);
      const QImage image = reader.read();
      if (image.size() != part.rect.size()) return {};
      return {image.convertToFormat(kDrawn), part.at};
    }
  }
  return cut(reader.read(), box, mode);
}

// A stretched picture: kept whole when no larger than the box, else drawn at the box's size.
ShownPicture stretched(QImage image, const QRect& box) {
  if (image.isNull()) return {};
  if (image.width() <= box.width() && image.height() <= box.height())
    return {image.convertToFormat(kDrawn), {}};
  // Drawn from the format painting has always drawn from, unless converting the whole picture
  // would pass the limit.
  if (within_limit(image.size(), kDrawn)) image = image.convertToFormat(kDrawn);
  QImage drawn(box.size(), kDrawn);
  drawn.fill(Qt::transparent);
  QPainter painter(&drawn);
  draw_picture(painter, {std::move(image), {}}, QRect(QPoint(0, 0), box.size()),
               DrawMode::kStretched);
  painter.end();
  return {drawn, {}};
}

}  // namespace

QImage decode_picture(const Bytes& bytes) {
  if (bytes.empty()) return {};
  Reading reading(bytes);
  QImage image = reading.reader.read();
  if (image.isNull()) return {};
  // Detach from the caller's bytes and settle on one format for drawing.
  return image.convertToFormat(kDrawn);
}

QRect natural_place(QSize size, const QRect& box, DrawMode mode) {
  QRect place(QPoint(0, 0), size);
  if (mode == DrawMode::kCentred)
    place.moveCenter(box.center());
  else
    place.moveTopLeft(box.topLeft());
  return place;
}

ShownPicture fit_picture(const Bytes& bytes, const QRect& box, DrawMode mode) {
  if (bytes.empty() || box.isEmpty()) return {};
  Reading reading(bytes);
  if (is_natural_size(mode)) return natural(reading.reader, box, mode);
  return stretched(reading.reader.read(), box);
}

QColor average_colour(const QImage& image) {
  if (image.isNull()) return QColor(0, 0, 0, 0);
  const QImage small =
      image.width() * image.height() > 64 * 64
          ? image.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
          : image;
  const QImage argb = small.convertToFormat(QImage::Format_ARGB32);
  // The colour the picture shows, weighted by coverage: transparent pixels add nothing.
  double r = 0, g = 0, b = 0, weight = 0;
  for (int y = 0; y < argb.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      const double a = qAlpha(line[x]) / 255.0;
      r += qRed(line[x]) * a;
      g += qGreen(line[x]) * a;
      b += qBlue(line[x]) * a;
      weight += a;
    }
  }
  if (weight <= 0) return QColor(0, 0, 0, 0);
  return QColor(int(r / weight + 0.5), int(g / weight + 0.5), int(b / weight + 0.5), 255);
}

bool is_dark(QColor c) { return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue() < 192; }

Argb automatic_effect_colour(Argb text_colour) {
  return is_dark(to_qcolor(text_colour)) ? 0x55FFFFFFu : 0x4B000000u;
}

}  // namespace kit
