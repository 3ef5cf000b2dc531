#include "kit/picture.h"

#include <QBuffer>
#include <QImageReader>

namespace kit {

QImage decode_picture(const Bytes& bytes) {
  if (bytes.empty()) return {};
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  QImage image = reader.read();
  if (image.isNull()) return {};
  // Detach from the caller's bytes and settle on one format for drawing.
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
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
