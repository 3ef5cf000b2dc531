// What the kit host draws, read from the pixels of the grabbed window.

#include "kit/picture.h"
#include "tests/support/test_kit_support.h"

using namespace kit_test;
using test_support::grab_window;
using test_support::wait_until;

namespace {

// Puts controls and hosts on a test window, grabs the window as an image and compares chosen
// pixels with exact colours, or with ranges where text is drawn. The fixture attaches a host with
// default settings before each test. Tests that need other host settings call TearDown and then
// KitTest::SetUp, not the overriding SetUp: that one would attach the fixture's host to the new
// window, and a window refuses a second host. Loops over host settings repeat this pair for each
// case, so every case is drawn on a new window.
const QColor kBlack(0, 0, 0), kGrey(100, 100, 100), kRed(255, 0, 0), kBlue(0, 0, 255),
    kGreen(0, 255, 0);

// Passes sizes rather than right and bottom, since QRect's right() and bottom() are inclusive:
// QRect(10, 40, 150, 30) has right() 159 but becomes {10, 40, 150, 30}.
kit::Rect rect_of(const QRect& r) { return {r.left(), r.top(), r.width(), r.height()}; }

// The host is a member, so it outlives the controls that a test body declares as locals.
class KitPaintTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ASSERT_TRUE(attach(host));
  }
  kit::ExHost host;
};

TEST_F(KitPaintTest, BorderStyle3IsAOnePixelGreyFrameOnTheEdges) {
  kit::ExPictureBox box;
  box.CreatePictureBox(
      {.window = hwnd, .rect = {20, 50, 60, 40}, .border_style = kit::BorderStyle::kFrame});
  const QImage image = grab_window(form);
  // The box covers x 20 to 79 and y 50 to 89. These points are its corners and the middles of its
  // edges; the second list holds the first pixel inside the frame, the centre, and points just
  // outside.
  for (QPoint p : {QPoint(20, 50), QPoint(79, 50), QPoint(20, 89), QPoint(79, 89), QPoint(50, 50),
                   QPoint(20, 70), QPoint(79, 70), QPoint(50, 89)})
    EXPECT_EQ(image.pixelColor(p), kGrey) << p.x() << "," << p.y();
  for (QPoint p : {QPoint(21, 51), QPoint(50, 70), QPoint(19, 50), QPoint(80, 70), QPoint(50, 90)})
    EXPECT_EQ(image.pixelColor(p), kBlack) << p.x() << "," << p.y();
}

TEST_F(KitPaintTest, DrawModesStretchOrShowNaturalSizeCutAtTheEdges) {
  // 20 x 10: left half red, right half blue.
  const kit::Bytes small = two_tone_png(20, 10, kRed, kBlue);
  // 200 x 200, larger than its box.
  const kit::Bytes large = two_tone_png(200, 200, kRed, kBlue);
  kit::ExPictureBox stretched, natural, cut;
  stretched.CreatePictureBox({.window = hwnd, .rect = {10, 40, 80, 40}, .picture = small,
                              .draw_mode = kit::DrawMode::kStretched});
  natural.CreatePictureBox({.window = hwnd, .rect = {110, 40, 80, 40}, .picture = small,
                            .draw_mode = kit::DrawMode::kNatural});
  cut.CreatePictureBox({.window = hwnd, .rect = {210, 40, 80, 40}, .picture = large,
                        .draw_mode = kit::DrawMode::kNatural,
                        .border_style = kit::BorderStyle::kFrame});
  const QImage image = grab_window(form);
  // Stretched, the colours meet at x = 10 + 40 = 50. At natural size they meet at 110 + 10 = 120
  // and the picture ends at x 129, y 49. The large picture would turn blue only at 210 + 100 =
  // 310, beyond its box, so the part that shows is red up to the frame at x 289.
  struct Case {
    QPoint at;
    QColor expected;
  } cases[] = {
      {{20, 70}, kRed},    {{80, 70}, kBlue},    // stretched over the whole box
      {{112, 42}, kRed},   {{125, 42}, kBlue},   // natural size at the top-left
      {{150, 42}, kBlack}, {{112, 60}, kBlack},  // nothing beyond the picture
      {{250, 60}, kRed},   {{289, 60}, kGrey},   // the large one cut at the box, framed
      {{291, 60}, kBlack}, {{250, 81}, kBlack},  // nothing outside the box
  };
  for (const Case& c : cases)
    EXPECT_EQ(image.pixelColor(c.at), c.expected) << c.at.x() << "," << c.at.y();
}

TEST_F(KitPaintTest, EmptyOrUndecodablePicturesDrawNothing) {
  const kit::Bytes good = png(8, 8, kRed);
  const kit::Bytes truncated = good.substr(0, good.size() / 2);
  const kit::Bytes cases[] = {"", "not a picture at all", truncated,
                              kit::Bytes("\x89PNG\r\n\x1a\n", 8)};
  kit::ExPictureBox box;
  // A good picture is shown first, so black afterwards proves that the bad bytes replaced it and
  // did not leave the old image standing.
  box.CreatePictureBox({.window = hwnd, .rect = {10, 40, 50, 50}, .picture = good});
  ASSERT_EQ(pixel({30, 60}), kRed);
  for (const kit::Bytes& bytes : cases) {
    box.Picture(bytes);
    EXPECT_EQ(box.Picture(), bytes);  // the bytes are kept as given
    EXPECT_EQ(pixel({30, 60}), kBlack) << bytes.size() << " bytes";
  }
}

// The text's alpha makes no difference in these cases: black at 0xD2 and at 0xDE gets the same
// white glow. The two greys pin the threshold from both sides, and green shows that the channels
// are weighted, because it counts as dark although one channel is at 255.
TEST(KitColours, TheAutomaticGlowColourFollowsTheTextsLightness) {
  struct Case {
    kit::Argb text;
    kit::Argb glow;
  } cases[] = {
      {0xD2000000, 0x55FFFFFF}, {0xDE000000, 0x55FFFFFF},
      {0xDEFFFFFF, 0x4B000000}, {0xF5FFFFFF, 0x4B000000},
      {0xFFC0C0C0, 0x4B000000},  // 192: not below the threshold
      {0xFFBFBFBF, 0x55FFFFFF},  // 191
      {0xFF00FF00, 0x55FFFFFF},  // green: 0.587 * 255 = 149.7
      {0xFFFFFF00, 0x4B000000},  // yellow: 225.6
  };
  for (const Case& c : cases)
    EXPECT_EQ(kit::automatic_effect_colour(c.text), c.glow) << std::hex << c.text;
}

// Pixels of a rectangle that differ from `base`, and whether they all are neutral greys.
struct Ink {
  int count = 0;
  bool neutral = true;
  // Both are taken from the red channel, which stands for the grey level while `neutral` holds.
  // They start at opposite ends, so with a count of 0 they mean nothing.
  int lightest = 0, darkest = 255;
};
// Scans the rectangle with both edges included, as QRect counts them. A pixel equal to `base` is
// skipped; the others may differ by up to 2 between neighbouring channels and still pass as grey,
// which leaves room for rounding.
Ink ink_in(const QImage& image, QRect rect, QColor base) {
  Ink ink;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c == base) continue;
      ++ink.count;
      if (std::abs(c.red() - c.green()) > 2 || std::abs(c.green() - c.blue()) > 2)
        ink.neutral = false;
      ink.lightest = std::max(ink.lightest, c.red());
      ink.darkest = std::min(ink.darkest, c.red());
    }
  return ink;
}

TEST_F(KitPaintTest, Effect3GlowsInTheAutomaticColourBehindTheText) {
  // Dark text on black shows only through its light glow; without the effect nothing shows.
  kit::ExLabel glowing, plain;
  // Equal sizes with 20 free rows between them (a ends at y 69, b starts at 90), so that the glow
  // of one label is not counted as ink of the other.
  const QRect a(10, 40, 150, 30), b(10, 90, 150, 30);
  glowing.CreateLabel({.window = hwnd, .rect = rect_of(a), .text = "Glow",
                       .text_colour = 0xD2000000, .font = {.size = 20},
                       .text_effect = kit::TextEffect::kGlow});
  plain.CreateLabel({.window = hwnd, .rect = rect_of(b), .text = "Glow",
                     .text_colour = 0xD2000000, .font = {.size = 20},
                     .text_effect = kit::TextEffect::kNone});
  const QImage image = grab_window(form);
  const Ink glow = ink_in(image, a, kBlack);
  EXPECT_GT(glow.count, 20);
  EXPECT_TRUE(glow.neutral);
  EXPECT_GT(glow.lightest, 0x20);
  // White at alpha 0x55 over black gives at most grey 85; the 2 allows for rounding.
  EXPECT_LE(glow.lightest, 0x55 + 2);  // never more than the glow's alpha of white
  // The same text without the effect leaves no ink, so what was counted in the first label comes
  // from the glow.
  EXPECT_EQ(ink_in(image, b, kBlack).count, 0);
}

TEST_F(KitPaintTest, LightTextGlowsDarkOnALightBackground) {
  TearDown();
  KitTest::SetUp();
  kit::ExHost light;
  ASSERT_TRUE(attach(light, {.background_colour = 0xFFFFFFFF}));
  kit::ExButton button;  // the face is drawn too: compare with a button without the effect
  kit::ExLabel label;
  const QRect r(10, 40, 150, 30);
  label.CreateLabel({.window = hwnd, .rect = rect_of(r), .text = "Glow",
                     .text_colour = 0xDEFFFFFF, .font = {.size = 20},
                     .text_effect = kit::TextEffect::kGlow});
  const Ink glow = ink_in(grab_window(form), r, QColor(255, 255, 255));
  EXPECT_GT(glow.count, 20);
  EXPECT_TRUE(glow.neutral);
  EXPECT_LT(glow.darkest, 0xF0);
  // Black at alpha 0x4B takes at most 75 from white, so no pixel may be darker than 180, less 2
  // for rounding.
  EXPECT_GE(glow.darkest, 255 - 0x4B - 2);  // at most the glow's alpha of black
}

TEST_F(KitPaintTest, LabelAlignmentAndWrapping) {
  struct Case {
    kit::Alignment alignment;
    bool wrapping;
  } cases[] = {{kit::Alignment::kLeft, false},
               {kit::Alignment::kCentred, false},
               {kit::Alignment::kCentred, true}};
  const char* text = "words words words words words";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "alignment " << int(c.alignment) << " wrapping "
                                    << c.wrapping);
    kit::ExLabel label;
    const QRect r(10, 40, 120, 100);
    label.CreateLabel({.window = hwnd, .rect = rect_of(r), .text = text,
                       .text_colour = 0xFFFFFFFF, .alignment = c.alignment,
                       .wrapping = c.wrapping});
    const QImage image = grab_window(form);
    // The bounds start inside out, so the first inked pixel sets all four. If there is none,
    // `left` stays at 129 and `right` at 10, which the assertion below catches.
    int left = r.right(), right = r.left(), top = r.bottom(), bottom = r.top();
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (image.pixelColor(x, y) != kBlack) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    // The measurements come from the image already grabbed, so the label can go now and leave the
    // shared rectangle free for the next case, even if an assertion ends the test.
    label.Destroy();
    ASSERT_LE(left, right) << "no text drawn";
    const int line = bottom - top;
    if (c.wrapping) {
      EXPECT_GT(line, 18);  // several lines
      EXPECT_LE(right, r.right());
    } else {
      EXPECT_LT(line, 16);  // one line of a 12-pixel font, vertically centred
      // The rectangle spans y 40 to 139 with its centre at 89, so the middle of the ink must lie
      // between 85 and 93.
      EXPECT_NEAR((top + bottom) / 2.0, r.center().y(), 4);
    }
    if (c.alignment == kit::Alignment::kLeft) {
      EXPECT_LT(left - r.left(), 3);
    } else if (!c.wrapping) {
      // Centred means that the margins on both sides are equal to within 3 pixels.
      EXPECT_NEAR(left - r.left(), r.right() - right, 3);
    }
  }
}

TEST_F(KitPaintTest, HostBackgroundTakesThePicturesAverageColourUnderThePicture) {
  TearDown();
  KitTest::SetUp();
  // 4 x 1: red, red, blue, transparent; stretched, the transparent quarter shows the fill.
  QImage picture(4, 1, QImage::Format_ARGB32);
  picture.setPixelColor(0, 0, kRed);
  picture.setPixelColor(1, 0, kRed);
  picture.setPixelColor(2, 0, kBlue);
  picture.setPixelColor(3, 0, Qt::transparent);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  kit::ExHost pictured;
  // The length is given explicitly because PNG data contains zero bytes, which would end a plain C
  // string early.
  ASSERT_TRUE(attach(pictured, {.background_picture = kit::Bytes(data.data(), data.size()),
                                .title_flags = 0}));
  const QImage image = grab_window(form);
  // The average leaves the transparent pixel out: two reds and one blue give 510 / 3 = 170 and 255
  // / 3 = 85. Dividing by four would give about 127 and 64. x = 390 lies in the last quarter of
  // the 400-pixel width, where the fill shows through.
  EXPECT_EQ(image.pixelColor(390, 150), QColor(170, 0, 85));
  EXPECT_EQ(image.pixelColor(20, 150), kRed);
}

TEST_F(KitPaintTest, OpacityAndRoundedCorners) {
  struct Case {
    int opacity, roundness;
  } cases[] = {{252, 7}, {255, 0}};
  for (const Case& c : cases) {
    TearDown();
    KitTest::SetUp();
    kit::ExHost h;
    ASSERT_TRUE(attach(h, {.background_colour = 0xFF204060, .title_flags = 0,
                           .opacity = c.opacity, .corner_roundness = c.roundness}));
    const QImage image = grab_window(form);
    EXPECT_EQ(image.pixelColor(200, 150).alpha(), c.opacity);
    // The window is 400 x 300, so these are two opposite corner pixels. Rounding makes them fully
    // transparent; without it they carry the same alpha as the middle.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), c.roundness ? 0 : c.opacity);
    EXPECT_EQ(image.pixelColor(399, 299).alpha(), c.roundness ? 0 : c.opacity);
  }
}

// An unset radius takes the host's roundness, while a given one wins in both directions. Zero
// counts as given: with the host at 7 it still makes square corners, so it must not be treated as
// unset.
TEST_F(KitPaintTest, TextButtonCornersFollowTheHostsRoundnessUnlessGiven) {
  struct Case {
    int host_roundness;
    std::optional<int> radius;
    bool square;
  } cases[] = {{0, std::nullopt, true}, {7, std::nullopt, false}, {7, 0, true}, {0, 7, false}};
  for (const Case& c : cases) {
    TearDown();
    KitTest::SetUp();
    kit::ExHost h;
    ASSERT_TRUE(attach(h, {.title_flags = 0, .corner_roundness = c.host_roundness}));
    kit::ExButton button;
    button.CreateButton({.window = hwnd, .rect = {50, 50, 80, 30},
                         .corner_radius = c.radius});
    const QImage image = grab_window(form);
    // The button's top-left pixel is painted when the corner is square and keeps the black
    // background when it is rounded away.
    EXPECT_EQ(image.pixelColor(50, 50) != kBlack, c.square)
        << c.host_roundness << " " << c.radius.value_or(-1);
    EXPECT_NE(image.pixelColor(90, 65), kBlack);  // the face
  }
}

TEST_F(KitPaintTest, PictureButtonShowsItsStatePictures) {
  for (bool animated : {false, true}) {
    SCOPED_TRACE(animated ? "animated" : "switched");
    TearDown();
    KitTest::SetUp();
    kit::ExHost h;
    ASSERT_TRUE(attach(h, {.title_flags = 0, .animated_states = animated}));
    kit::ExPictureButton button;
    button.CreateButton(hwnd, 50, 50, 40, 40);
    button.PictureMode(1);
    button.NormalPicture(png(3, 3, kRed));  // stretched over 40 x 40
    button.HoverPicture(png(3, 3, kGreen));
    button.PressedPicture(png(3, 3, kBlue));
    // Polls for up to two seconds, since an animated change of state may pass through mixed
    // colours before it reaches the exact one.
    auto shows = [&](QColor colour) {
      return wait_until([&] { return pixel({70, 70}) == colour; }, 2000);
    };
    EXPECT_TRUE(shows(kRed));
    // With the first and last pixels of the 40 x 40 button both red, the 3 x 3 picture must have
    // been stretched over all of it.
    EXPECT_EQ(pixel({50, 50}), kRed);
    EXPECT_EQ(pixel({89, 89}), kRed);
    test_support::move_to(form, {70, 70});
    EXPECT_TRUE(shows(kGreen));
    test_support::press_at(form, {70, 70});
    EXPECT_TRUE(shows(kBlue));
    test_support::release_at(form, {70, 70});
    // The pointer is still over the button after the release, so the state goes back to hover and
    // not to normal.
    EXPECT_TRUE(shows(kGreen));
    test_support::move_to(form, {300, 250});
    EXPECT_TRUE(shows(kRed));
    test_support::press_key(form, Qt::Key_Tab);  // keyboard focus shows the hover picture
    // The pointer was moved away beforehand, so focus alone brings the hover picture up.
    EXPECT_TRUE(shows(kGreen));
    button.HoverPicture("broken");  // a state whose picture does not decode draws nothing
    // Focus still selects the hover picture here, so black also shows that the button does not
    // fall back to its normal picture.
    EXPECT_TRUE(shows(kBlack));
  }
}

}  // namespace
