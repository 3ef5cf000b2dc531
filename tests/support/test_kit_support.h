#pragma once
// A loaded, shown window with a kit host attached, and a log of the host's callbacks.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <mutex>
#include <vector>

#include "kit/kit.h"
#include "runtime/window.h"
#include "tests/support/ui.h"
#include "tests/support/wait.h"

namespace kit_test {

struct Call {
  int window, id, type;
  bool operator==(const Call&) const = default;
};

inline std::mutex g_calls_mutex;
inline std::vector<Call> g_clicks, g_hovers;

inline void on_click(int window, int id, int, int, int type) {
  std::lock_guard lock(g_calls_mutex);
  g_clicks.push_back({window, id, type});
}
inline void on_hover(int window, int id, int, int, int type) {
  std::lock_guard lock(g_calls_mutex);
  g_hovers.push_back({window, id, type});
}
inline std::vector<Call> clicks() {
  std::lock_guard lock(g_calls_mutex);
  return g_clicks;
}
inline std::vector<Call> hovers() {
  std::lock_guard lock(g_calls_mutex);
  return g_hovers;
}

// A whole PNG file of one colour (made here, so the bytes say where they came from).
inline kit::Bytes png(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return kit::Bytes(data.constData(), size_t(data.size()));
}

// A PNG whose left half is `left` and right half `right`, to tell stretched from natural size.
inline kit::Bytes two_tone_png(int width, int height, QColor left, QColor right) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(left);
  for (int y = 0; y < height; ++y)
    for (int x = width / 2; x < width; ++x) image.setPixelColor(x, y, right);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return kit::Bytes(data.constData(), size_t(data.size()));
}

class KitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test_support::init_ui_runtime();
    kit::InitKit();
  }

  void SetUp() override {
    {
      std::lock_guard lock(g_calls_mutex);
      g_clicks.clear();
      g_hovers.clear();
    }
    form = rt::FormWindow{40, 40, 400, 300, "kit test", {}};
    rt::load_window(form, false);
    rt::set_window_visible(form, true);
    hwnd = rt::get_window_handle(form);
  }

  void TearDown() override {
    if (rt::is_loaded(form)) {
      rt::set_window_disabled(form, false);
      rt::request_close(form);
      test_support::wait_until([&] { return !rt::is_loaded(form); });
    }
  }

  // Attaches `host` with a plain black background and no animated looks unless told.
  bool attach(kit::ExHost& host, kit::HostSettings settings = {}) {
    settings.window = hwnd;
    if (!settings.background_colour && settings.background_picture.empty())
      settings.background_colour = 0xFF000000;
    const bool ok = host.Attach(settings);
    host.SetClickHandler(on_click);
    return ok;
  }

  QColor pixel(QPoint p) { return test_support::grab_window(form).pixelColor(p); }

  rt::FormWindow form{};
  int hwnd = 0;
};

}  // namespace kit_test
