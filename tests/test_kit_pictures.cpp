// What a control keeps of its pictures: no more than its box shows, drawn exactly as the whole
// picture would be drawn, and one decode per control at a time with the last picture winning.

#include <QPainter>
#include <thread>

#include "kit/control_impl.h"
#include "kit/paint.h"
#include "kit/picture.h"
#include "tests/support/canvas_pictures.h"
#include "tests/support/test_kit_support.h"

using namespace kit_test;
using test_support::encoded;

namespace {

// A picture with soft edges, a hard edge and translucent corners, so that any difference in
// scaling, placing or blending shows in the pixels.
QImage pattern(int width, int height, QImage::Format format = QImage::Format_ARGB32) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int alpha = (x < width / 8 || y < height / 8) ? 90 + (x * 7 + y * 3) % 120 : 255;
      image.setPixel(x, y, qRgba((x * 255) / width, x > width / 2 ? 200 : 30, (y * 13) % 256, alpha));
    }
  return image.convertToFormat(format);
}

kit::Bytes bytes_of(const QImage& image, const char* format) {
  return encoded(image, format);
}

// The kept image of one of the control's pictures, read under the host's lock.
QImage kept(const kit::ExControl& control, kit::Picture kit::ControlImpl::*field) {
  kit::ControlImpl* impl = control.impl();
  if (!impl) return {};
  std::lock_guard lock(impl->host->mutex);
  return ((*impl).*field).image;
}

// A window's worth of translucent colour with the control drawn on it, as the host draws it.
QImage painted(const kit::ControlSnapshot& control) {
  QImage canvas(240, 200, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(QColor(40, 90, 160, 252));
  QPainter painter(&canvas);
  painter.setClipRect(QRect(0, 0, 240, 200));
  kit::paint_control(painter, control, {.hover = 0.4, .press = 0.3});
  painter.end();
  return canvas;
}

struct Drawn {
  const char* name;
  kit::Bytes bytes;
};

TEST(KitPictures, WhatIsKeptDrawsAsTheWholePictureDidInEveryMode) {
  test_support::init_ui_runtime();
  const Drawn pictures[] = {
      {"png smaller than the box", bytes_of(pattern(30, 20), "PNG")},
      {"png larger than the box", bytes_of(pattern(310, 170), "PNG")},
      {"png wider, not taller", bytes_of(pattern(400, 30), "PNG")},
      {"png taller by one pixel", bytes_of(pattern(60, 58), "PNG")},
      {"jpeg larger than the box", bytes_of(pattern(333, 251, QImage::Format_RGB32), "JPEG")},
      {"indexed png larger than the box", bytes_of(pattern(150, 140, QImage::Format_Indexed8), "PNG")},
      {"one-bit png", bytes_of(pattern(500, 300, QImage::Format_Mono), "PNG")},
      {"canvas gif", test_support::canvas_gif(900)},
  };
  const QRect boxes[] = {{13, 7, 101, 57}, {20, 30, 64, 41}};
  for (const Drawn& picture : pictures)
    for (const QRect& box : boxes)
      for (kit::Kind kind : {kit::Kind::PictureBox, kit::Kind::PictureButton})
        for (int mode : {0, 1, 2, 3, 4}) {
          SCOPED_TRACE(testing::Message() << picture.name << ", box " << box.width() << "x"
                                          << box.height() << ", kind " << int(kind) << ", mode "
                                          << mode);
          const bool button = kind == kit::Kind::PictureButton;
          const kit::DrawMode draw_mode =
              button ? kit::button_draw_mode(mode) : kit::DrawMode(mode);
          const kit::ShownPicture whole{kit::decode_picture(picture.bytes), {}};
          const kit::ShownPicture fitted = kit::fit_picture(picture.bytes, box, draw_mode);
          ASSERT_FALSE(whole.image.isNull());
          EXPECT_LE(fitted.image.width(), box.width());
          EXPECT_LE(fitted.image.height(), box.height());
          kit::ControlSnapshot before{
              .kind = kind, .rect = box, .draw_mode = kit::DrawMode(mode), .picture_mode = mode};
          kit::ControlSnapshot after = before;
          before.picture = before.normal = before.hover = before.pressed = whole;
          after.picture = after.normal = after.hover = after.pressed = fitted;
          EXPECT_EQ(painted(before), painted(after));
        }
}

class KitPictureStorage : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ASSERT_TRUE(attach(host));
  }
  kit::ExHost host;
};

TEST_F(KitPictureStorage, HugeCanvasesKeepNoMoreThanTheirBox) {
  struct Case {
    const char* name;
    kit::Bytes bytes;
  } cases[] = {{"5700 x 5700 gif", test_support::canvas_gif()},
               {"5700 x 5700 one-bit png", test_support::one_bit_png()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LT(c.bytes.size(), size_t(16 << 10));  // tiny on the wire
    kit::ExPictureBox thumbnail, preview;
    thumbnail.CreatePictureBox({.window = hwnd, .rect = {10, 40, 96, 72}, .picture = c.bytes,
                                .draw_mode = kit::DrawMode::kStretched});
    preview.CreatePictureBox(
        {.window = hwnd, .rect = {120, 40, 260, 200}, .draw_mode = kit::DrawMode::kNatural});
    preview.Picture(c.bytes);  // set later: the same rule
    kit::ExPictureButton button;
    button.CreateButton(hwnd, 10, 150, 40, 30);
    button.PictureMode(2);
    button.NormalPicture(c.bytes);
    EXPECT_EQ(kept(thumbnail, &kit::ControlImpl::picture).size(), QSize(96, 72));
    EXPECT_EQ(kept(preview, &kit::ControlImpl::picture).size(), QSize(260, 200));
    EXPECT_EQ(kept(button, &kit::ControlImpl::normal).size(), QSize(40, 30));
    button.PictureMode(1);  // stretched now: kept again for the new mode
    EXPECT_EQ(kept(button, &kit::ControlImpl::normal).size(), QSize(40, 30));
  }
}

TEST_F(KitPictureStorage, APictureSetDuringAnotherDecodeWaitsAndTheLastOneWins) {
  // Stretching a large one-bit picture takes long enough to set another one meanwhile.
  const kit::Bytes slow = test_support::one_bit_png(), quick = png(8, 8, QColor(255, 0, 0));
  kit::ExPictureBox box;
  box.CreatePictureBox({.window = hwnd, .rect = {10, 40, 50, 50}});
  kit::ControlImpl* impl = box.impl();
  std::thread earlier([&] { box.Picture(slow); });
  ASSERT_TRUE(test_support::wait_until([&] {
    if (!impl->decode_mutex.try_lock()) return box.Picture() == slow;
    impl->decode_mutex.unlock();
    return false;
  }));
  box.Picture(quick);  // waits for the running decode, which is then dropped
  earlier.join();
  EXPECT_EQ(box.Picture(), quick);
  EXPECT_EQ(kept(box, &kit::ControlImpl::picture).size(), QSize(8, 8));
  EXPECT_EQ(pixel({30, 60}), QColor(255, 0, 0));
}

}  // namespace
