#pragma once
// Bad input for the program's windows: broken pictures, faulty answers of the store, short
// fetch limits, and a look at what a picture box would draw.

#include <QBuffer>
#include <QImage>
#include <QtEndian>
#include <QByteArray>
#include <fstream>
#include <mutex>
#include <random>
#include <string>

#include "kit/control_impl.h"
#include "kit/kit.h"
#include "runtime/fetch_limits.h"
#include "tests/support/canvas_pictures.h"
#include "tests/support/store_fixture.h"

namespace robust_test {

namespace limits = rt::fetch_internal;

// Short enough that a test of every fault stays fast, long enough for loopback answers.
inline limits::FetchLimits short_limits() {
  limits::FetchLimits l;
  l.connect_timeout_ms = 1000;
  l.low_speed_bytes_per_second = 64;
  l.low_speed_seconds = 1;
  l.total_timeout_ms = 3000;
  l.max_body_bytes = size_t(256) << 10;
  l.max_redirects = 5;
  return l;
}

// Room for pages near the program's 64 MiB cap; the store compresses such a page before it
// sends a byte, which the short limits would take for a stalled read.
inline limits::FetchLimits roomy_limits() {
  limits::FetchLimits l = short_limits();
  // The tests' store compresses a large page before it sends a byte, which on a busy machine
  // (or in a sanitizer build) takes longer than the program's own limits allow.
  l.connect_timeout_ms = 10000;
  l.low_speed_seconds = 90;
  l.total_timeout_ms = 90000;
  l.max_body_bytes = size_t(64) << 20;
  return l;
}

// The longest a faulty read can take with short_limits(), with room for a loaded machine.
inline constexpr int kFaultWaitMs = 20000;
// The longest a read with roomy_limits() can take.
inline constexpr int kRoomyWaitMs = 95000;

inline std::string random_bytes(size_t size, unsigned seed) {
  std::mt19937 engine(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = char(engine() & 0xFF);
  return bytes;
}

inline std::string encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

// A picture of noise, so that it does not compress: about 3 * width * height bytes as PNG.
inline std::string noise_png(int width, int height, unsigned seed) {
  QImage image(width, height, QImage::Format_RGB32);
  std::mt19937 engine(seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, engine() | 0xFF000000u);
  return encode(image, "PNG");
}

inline std::string small_png(int number) {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(QColor::fromHsv((number * 53) % 360, 180, 200));
  return encode(image, "PNG");
}

inline std::string small_jpeg() {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(QColor(10, 120, 200));
  return encode(image, "JPG");
}

inline std::string png_chunk(const char* type, const std::string& data) {
  std::string chunk;
  const quint32 length = qToBigEndian(quint32(data.size()));
  chunk.append(reinterpret_cast<const char*>(&length), 4);
  const std::string body = std::string(type, 4) + data;
  chunk += body;
  // CRC-32 of type and data, as PNG readers check it.
  quint32 crc = 0xFFFFFFFFu;
  for (unsigned char c : body) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  const quint32 big = qToBigEndian(crc ^ 0xFFFFFFFFu);
  chunk.append(reinterpret_cast<const char*>(&big), 4);
  return chunk;
}

// A PNG whose header claims `side` by `side` RGBA pixels (gigabytes once decoded), with a
// few bytes of compressed data only.
inline std::string png_bomb(quint32 side = 30000) {
  std::string ihdr;
  const quint32 big = qToBigEndian(side);
  ihdr.append(reinterpret_cast<const char*>(&big), 4);
  ihdr.append(reinterpret_cast<const char*>(&big), 4);
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  QByteArray zeros = qCompress(QByteArray(4096, '\0'));
  const std::string idat = zeros.mid(4).toStdString();  // qCompress puts the length first
  return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", ihdr) +
         png_chunk("IDAT", idat) + png_chunk("IEND", "");
}

// A GIF of one pixel on a 65535 by 65535 canvas.
inline std::string gif_bomb() { return test_support::canvas_gif(65535); }

// Whether the picture box holds a decoded picture (so draws one).
inline bool draws_picture(const kit::ExPictureBox& box) {
  kit::ControlImpl* impl = box.impl();
  if (!impl) return false;
  std::lock_guard lock(impl->host->mutex);
  return !impl->picture.image.isNull();
}

// Faults of the store, each as one route's answer.
struct Fault {
  const char* name;
  store_test::Response response;
  bool loops = false;  // answers with a redirect to itself
};

// `body` is what a sound answer would have carried: each fault must still give nothing.
inline std::vector<Fault> faults(const std::string& body, const std::string& content_type) {
  std::vector<Fault> list;
  list.push_back({"reset", {.reset = true}});
  list.push_back({"stall mid-body", {.body = body, .content_type = content_type, .stall = true}});
  list.push_back({"500", {.status = 500, .body = body, .content_type = content_type}});
  list.push_back({"redirect loop", {.status = 302, .body = "", .content_type = content_type}, true});
  // Beyond the cap of short_limits().
  const std::string over = body + std::string(size_t(512) << 10, ' ');
  list.push_back({"over the cap", {.body = over, .content_type = content_type}});
  // As text the store compresses it: the length on the wire says nothing of the body's size.
  list.push_back({"over the cap, compressed", {.body = over, .content_type = "text/plain"}});
  return list;
}

inline void route_fault(store_test::StoreFixture& store, const std::string& target,
                        const Fault& fault) {
  store_test::Response response = fault.response;
  if (fault.loops) response.headers.push_back({"Location", target});
  store.route(target, response);
}

// Writes `bytes` to a file under /tmp and gives its file: address.
inline std::string temp_file_address(const std::string& name, const std::string& bytes) {
  const std::string path = "/tmp/robust_test_" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return "file://" + path;
}

// The peak resident memory of this process so far, in MiB.
inline long peak_rss_mib() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    long value = 0;
    if (key == "VmHWM:" && status >> value) return value / 1024;
  }
  return 0;
}

}  // namespace robust_test
