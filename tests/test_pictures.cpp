// The built-in pictures: each embedded file is checked by walking its format's own structure
// (not only by asking a decoder, which forgives a lot), then decoded with Qt as the kit will.

#include <QImage>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "resources/pictures.h"

namespace {

enum class Kind { gif, jpeg, png };

struct Case {
  Kind kind;
  int number;  // background 1..6 for gif/jpeg, button picture 1..8 for png
  int width, height;
  size_t length;
};

const Case cases[] = {
    {Kind::gif, 1, 300, 300, 22745},  {Kind::jpeg, 2, 400, 400, 12483}, {Kind::jpeg, 3, 500, 500, 6681},
    {Kind::jpeg, 4, 590, 590, 7840},  {Kind::jpeg, 5, 500, 481, 33630}, {Kind::jpeg, 6, 560, 497, 90425},
    {Kind::png, 1, 135, 135, 8731},   {Kind::png, 2, 135, 135, 16975},  {Kind::png, 3, 135, 135, 10367},
    {Kind::png, 4, 135, 135, 14950},  {Kind::png, 5, 135, 135, 10300},  {Kind::png, 6, 135, 135, 9976},
    {Kind::png, 7, 135, 135, 19139},  {Kind::png, 8, 135, 135, 17174},
};

const rt::Bytes& file_of(const Case& c) {
  return c.kind == Kind::png ? res::builtin_button_picture(c.number) : res::builtin_background(c.number);
}

// Bounds-checked big- or little-endian reads; nullopt past the end.
struct Reader {
  const std::string& b;
  std::optional<uint32_t> u8(size_t at) const {
    if (at >= b.size()) return std::nullopt;
    return static_cast<unsigned char>(b[at]);
  }
  std::optional<uint32_t> be(size_t at, int n) const {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      auto x = u8(at + i);
      if (!x) return std::nullopt;
      v = v << 8 | *x;
    }
    return v;
  }
  std::optional<uint32_t> le16(size_t at) const {
    auto lo = u8(at), hi = u8(at + 1);
    if (!lo || !hi) return std::nullopt;
    return *lo | *hi << 8;
  }
};

struct Layout {
  std::string error;  // empty when the structure is sound
  int width = 0, height = 0;
  std::vector<std::string> parts;  // GIF: "image"/"extension"; JPEG: SOF markers "C0".. ; PNG: chunk types
  int png_depth = 0, png_colour = 0, png_interlace = 0;
};

Layout fail(std::string error) {
  Layout out;
  out.error = std::move(error);
  return out;
}

std::string hex(uint32_t v) {
  static const char* d = "0123456789ABCDEF";
  return {d[v >> 4 & 15], d[v & 15]};
}

// Markers up to the scan; the frame's SOF marker and size; the file ends with EOI.
Layout jpeg_layout(const std::string& b) {
  Layout out;
  Reader r{b};
  if (r.be(0, 2) != 0xFFD8u) return fail("no SOI");
  size_t at = 2;
  for (;;) {
    if (r.u8(at) != 0xFFu) return fail("no marker at " + std::to_string(at));
    auto marker = r.u8(at + 1);
    auto length = r.be(at + 2, 2);
    if (!marker || !length || *length < 2) return fail("truncated segment");
    bool sof = *marker >= 0xC0 && *marker <= 0xCF && *marker != 0xC4 && *marker != 0xC8 && *marker != 0xCC;
    if (sof) {
      out.parts.push_back(hex(*marker));
      auto h = r.be(at + 5, 2), w = r.be(at + 7, 2);
      if (!h || !w) return fail("truncated frame header");
      out.height = *h, out.width = *w;
    }
    if (*marker == 0xDA) break;
    at += 2 + *length;
  }
  if (b.size() < 4 || r.be(b.size() - 2, 2) != 0xFFD9u) return fail("no EOI at the end");
  return out;
}

size_t skip_sub_blocks(const Reader& r, size_t at) {
  while (auto n = r.u8(at)) {
    if (*n == 0) return at + 1;
    at += 1 + *n;
  }
  return std::string::npos;
}

// Header, screen, colour table, then blocks up to the trailer, which must be the last byte.
Layout gif_layout(const std::string& b) {
  Layout out;
  Reader r{b};
  if (b.compare(0, 6, "GIF89a") != 0) return fail("not GIF89a");
  auto w = r.le16(6), h = r.le16(8), flags = r.u8(10);
  if (!w || !h || !flags) return fail("truncated screen");
  out.width = *w, out.height = *h;
  size_t at = 13 + ((*flags & 0x80) ? 3u << ((*flags & 7) + 1) : 0);
  for (;;) {
    auto block = r.u8(at);
    if (!block) return fail("no trailer");
    if (*block == 0x3B) break;
    if (*block == 0x21) {
      out.parts.push_back("extension");
      at = skip_sub_blocks(r, at + 2);
    } else if (*block == 0x2C) {
      out.parts.push_back("image");
      auto local = r.u8(at + 9);
      if (!local) return fail("truncated image");
      at += 10 + ((*local & 0x80) ? 3u << ((*local & 7) + 1) : 0);
      at = skip_sub_blocks(r, at + 1);  // after the LZW code size
    } else {
      return fail("unknown block " + hex(*block));
    }
    if (at == std::string::npos) return fail("truncated sub-blocks");
  }
  if (at + 1 != b.size()) return fail("bytes after the trailer");
  return out;
}

uint32_t crc32(const std::string& b, size_t at, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = at; i < at + n; ++i) {
    c ^= static_cast<unsigned char>(b[i]);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// Signature, then chunks with sound lengths and CRCs up to IEND, which must end the file.
Layout png_layout(const std::string& b) {
  Layout out;
  Reader r{b};
  if (b.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) != 0) return fail("no PNG signature");
  size_t at = 8;
  while (at < b.size()) {
    auto length = r.be(at, 4);
    if (!length || at + 12 + *length > b.size()) return fail("truncated chunk");
    std::string type = b.substr(at + 4, 4);
    if (r.be(at + 8 + *length, 4) != crc32(b, at + 4, 4 + *length)) return fail("bad CRC in " + type);
    out.parts.push_back(type);
    if (type == "IHDR" && *length == 13) {
      out.width = *r.be(at + 8, 4), out.height = *r.be(at + 12, 4);
      out.png_depth = *r.u8(at + 16), out.png_colour = *r.u8(at + 17), out.png_interlace = *r.u8(at + 20);
    }
    at += 12 + *length;
  }
  return out;
}

std::string name(const Case& c) {
  return (c.kind == Kind::png ? "button picture " : "background ") + std::to_string(c.number);
}

TEST(BuiltinPictures, EachFileHasItsFormatSizeAndLength) {
  for (const Case& c : cases) {
    SCOPED_TRACE(name(c));
    const rt::Bytes& file = file_of(c);
    ASSERT_EQ(file.size(), c.length);
    Layout layout = c.kind == Kind::gif ? gif_layout(file) : c.kind == Kind::jpeg ? jpeg_layout(file) : png_layout(file);
    ASSERT_EQ(layout.error, "");
    EXPECT_EQ(layout.width, c.width);
    EXPECT_EQ(layout.height, c.height);
    switch (c.kind) {
      case Kind::gif: {
        int images = 0;
        for (const auto& p : layout.parts) images += p == "image";
        EXPECT_EQ(images, 1);
        break;
      }
      case Kind::jpeg:  // one frame, baseline (SOF0): no progressive or other coding
        EXPECT_EQ(layout.parts, std::vector<std::string>{"C0"});
        break;
      case Kind::png: {
        ASSERT_GE(layout.parts.size(), 3u);
        EXPECT_EQ(layout.parts.front(), "IHDR");
        EXPECT_EQ(layout.parts.back(), "IEND");
        for (size_t i = 1; i + 1 < layout.parts.size(); ++i) EXPECT_EQ(layout.parts[i], "IDAT");
        EXPECT_EQ(layout.png_depth, 8);
        EXPECT_EQ(layout.png_colour, 6);
        EXPECT_EQ(layout.png_interlace, 0);
        break;
      }
    }
  }
}

TEST(BuiltinPictures, QtDecodesEachToItsSize) {
  for (const Case& c : cases) {
    SCOPED_TRACE(name(c));
    const rt::Bytes& file = file_of(c);
    QImage image;
    ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(file.data()), static_cast<int>(file.size())));
    EXPECT_EQ(image.width(), c.width);
    EXPECT_EQ(image.height(), c.height);
    if (c.kind != Kind::png) continue;
    // A badge on a clean transparent ground: opaque in the middle, clear at the corners, and
    // no colour left in clear pixels (it would show as a fringe once the picture is stretched).
    image = image.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(image.pixel(c.width / 2, c.height / 2)), 255);
    int coloured_clear = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        QRgb p = image.pixel(x, y);
        if (qAlpha(p) == 0 && (p & 0xFFFFFF) != 0) ++coloured_clear;
      }
    EXPECT_EQ(coloured_clear, 0);
    for (QPoint corner : {QPoint(0, 0), QPoint(c.width - 1, 0), QPoint(0, c.height - 1), QPoint(c.width - 1, c.height - 1)})
      EXPECT_EQ(qAlpha(image.pixel(corner)), 0);
  }
}

TEST(BuiltinPictures, NumbersOutsideTheTablesGiveEmpty) {
  for (int n : {-1, 0, 7, 9}) EXPECT_TRUE(res::builtin_background(n).empty()) << n;
  for (int n : {-1, 0, 9}) EXPECT_TRUE(res::builtin_button_picture(n).empty()) << n;
  EXPECT_FALSE(res::builtin_background(6).empty());
  EXPECT_FALSE(res::builtin_button_picture(8).empty());
}

}  // namespace
