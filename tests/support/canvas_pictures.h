#pragma once
// Pictures that are tiny on the wire but large once decoded, and an ordinary one to set beside
// them (made here, so the bytes say where they came from).

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <string>

namespace test_support {

// A GIF of one pixel on a `side` by `side` canvas: 35 bytes, side² pixels decoded.
inline std::string canvas_gif(int side = 5700) {
  std::string gif = "GIF89a";
  gif += char(side & 0xFF), gif += char(side >> 8 & 0xFF);  // logical screen, little-endian
  gif += char(side & 0xFF), gif += char(side >> 8 & 0xFF);
  gif += std::string("\x80\x00\x00", 3);  // global colour table of 2 entries
  gif += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
  gif += std::string("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);  // one 1x1 image
  gif += std::string("\x02\x02\x44\x01\x00", 5);                      // its LZW data
  gif += ";";
  return gif;
}

inline std::string encoded(const QImage& image, const char* format, int quality = -1) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return data.toStdString();
}

// A one-bit PNG of `side` by `side` pixels, white with a black square at the top-left: about
// 12 KB for 5700.
inline std::string one_bit_png(int side = 5700) {
  QImage image(side, side, QImage::Format_Mono);
  image.fill(1);
  for (int y = 0; y < side / 4; ++y)
    for (int x = 0; x < side / 4; ++x) image.setPixel(x, y, 0);
  return encoded(image, "PNG", 0);  // 0: compressed the most
}

// A preview as a store serves one: `width` by `height` of soft gradients, as JPEG.
inline std::string ordinary_jpeg(int width, int height, int seed) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb((x + seed * 40) % 256, (y * 255) / height, (x + y + seed) % 256));
  return encoded(image, "JPEG");
}

}  // namespace test_support
