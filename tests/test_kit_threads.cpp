// Setters and creates from a worker thread while the window's thread keeps repainting.

#include <QLineEdit>
#include <QPaintEvent>
#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include "tests/support/test_kit_support.h"

using namespace kit_test;
using test_support::grab_window;
using test_support::wait_until;

namespace {

// The parts of a widget painted since it was made.
class PaintedRegion : public QObject {
 public:
  // The destructor takes the filter off again, so the widget must outlive this object.
  explicit PaintedRegion(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
  ~PaintedRegion() override { widget_->removeEventFilter(this); }
  // Adds up the regions of the paint events. Returning false lets each event go on to the widget,
  // which still paints. Qt calls this on the widget's thread, the one that also reads `region`, so
  // no lock is needed.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
  QRegion region;

 private:
  QWidget* widget_;
};

// Runs `set` on a worker, then gives what the window's thread painted for it.
QRegion painted_for(const rt::FormWindow& form, const std::function<void()>& set) {
  QWidget* widget = test_support::widget_of(form);
  QCoreApplication::processEvents();
  widget->repaint();  // nothing earlier may still be waiting to be painted
  PaintedRegion painted(widget);
  // The join blocks the window's thread, so `set` has to finish without its help: a setter that
  // waits for that thread would hang here. The repaint is then seen in the wait below.
  std::thread(set).join();
  // If no paint comes, the region stays empty and the caller's check of the drawn area fails.
  wait_until([&] { return !painted.region.isEmpty(); });
  return painted.region;
}

TEST_F(KitTest, AWorkerSetterRepaintsTheAreaItsControlDrawsAndNothingElse) {
  kit::ExHost host;
  ASSERT_TRUE(attach(host));
  kit::ExLabel label;
  kit::ExButton button;
  kit::ExPictureBox picture;
  label.CreateLabel({.window = hwnd,
                     .rect = {20, 60, 100, 20},
                     .text = "a",
                     .text_colour = 0xFF000000,
                     .text_effect = kit::TextEffect::kGlow});
  button.CreateButton({.window = hwnd, .rect = {200, 200, 80, 24}, .text = "b"});
  picture.CreatePictureBox({.window = hwnd, .rect = {300, 60, 40, 40}});
  // The label's rectangle grown by 4 on each side: x 20 - 4 = 16, y 60 - 4 = 56, width 100 + 8 =
  // 108, height 20 + 8 = 28.
  const QRect label_glow(16, 56, 108, 28);  // the glow reaches 4 pixels beyond the label
  const QRect button_face(200, 200, 80, 25);  // a pressed button's text moves a pixel down
  const QRect picture_box(300, 60, 40, 40);
  struct Case {
    const char* what;
    std::function<void()> set;
    QRect drawn, untouched;
  };
  const Case cases[] = {
      {"label text", [&] { label.LabelText("c"); }, label_glow, button_face},
      {"button text", [&] { button.ButtonText("d"); }, button_face, label_glow},
      {"font style", [&] { button.ButtonFontStyle(1); }, button_face, label_glow},
      {"picture", [&] { picture.Picture(png(4, 4, Qt::red)); }, picture_box, button_face},
      {"hidden", [&] { picture.SetVisible(false); }, picture_box, label_glow},
      // A setter that changes nothing asks for no repaint: the next one paints only its own.
      {"same text", [&] { label.LabelText("c"), button.ButtonText("e"); }, button_face,
       label_glow},
  };
  // The cases share their controls and depend on their order: the last one sets the label to "c"
  // again, which changes nothing only because the first case already did so.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QRegion painted = painted_for(form, c.set);
    // Compared with the whole of `drawn`, so a repaint of just a part of it fails too.
    EXPECT_EQ(painted.intersected(c.drawn), QRegion(c.drawn));
    EXPECT_FALSE(painted.intersects(c.untouched));
    EXPECT_FALSE(painted.contains(QPoint(5, 5)));  // the title bar
  }
}

TEST_F(KitTest, WorkerSettersAndCreatesLandWhileTheWindowRepaints) {
  kit::ExHost host;
  ASSERT_TRUE(attach(host));
  kit::ExLabel label;
  kit::ExButton button;
  kit::ExPictureBox preview;
  kit::EditBox address;
  label.CreateLabel({.window = hwnd, .rect = {10, 40, 200, 20}});
  button.CreateButton({.window = hwnd, .rect = {10, 70, 80, 24}});
  preview.CreatePictureBox({.window = hwnd, .rect = {220, 40, 60, 60}});
  address.CreateEdit({.window = hwnd, .rect = {10, 260, 300, 24}});
  const kit::Bytes red = png(4, 4, Qt::red), blue = png(4, 4, Qt::blue);

  // Sixty rounds over 11 picture boxes create each box 5 or 6 times; rounds 49 to 59 hold the last
  // create of each.
  constexpr int kRounds = 60;
  std::vector<kit::ExPictureBox> thumbnails(11);
  // Filled by the worker without a lock, so the window's thread may read it only after the join.
  std::vector<int> thumbnail_ids;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < kRounds; ++i) {
      label.LabelText(rt::int_to_text(i));
      button.ButtonText(rt::from_utf8("下载") + rt::int_to_text(i));
      button.ButtonEffectColour(0xDF0000FFu + uint32_t(i));
      button.ButtonFontStyle(i % 2);
      preview.Picture(i % 2 ? red : blue);
      address.EditText(rt::from_utf8("下载地址:") + rt::int_to_text(i));
      kit::ExPictureBox& t = thumbnails[i % 11];
      t.CreatePictureBox({.window = hwnd, .rect = {10 + (i % 11) * 30, 200, 25, 25},
                          .picture = red});
      if (i >= kRounds - 11) thumbnail_ids.push_back(t.Identity());
      rt::process_events();
    }
    done = true;
  });
  // The window's thread repaints all the while.
  EXPECT_TRUE(wait_until([&] {
    grab_window(form);
    return done.load();
  }, 20000));
  worker.join();

  // The last round is i = 59, so the text is "59", the font style 59 % 2 = 1 and the picture red.
  // The effect colour is 0xDF0000FF + 59 = 0xDF00013A.
  EXPECT_EQ(label.LabelText(), rt::int_to_text(kRounds - 1));
  EXPECT_EQ(button.ButtonText(), rt::from_utf8("下载") + rt::int_to_text(kRounds - 1));
  EXPECT_EQ(button.ButtonEffectColour(), 0xDF0000FFu + kRounds - 1);
  EXPECT_EQ(button.ButtonFontStyle(), (kRounds - 1) % 2);
  EXPECT_EQ(preview.Picture(), (kRounds - 1) % 2 ? red : blue);
  EXPECT_EQ(address.EditText(), rt::from_utf8("下载地址:") + rt::int_to_text(kRounds - 1));
  // Looks at the Qt editor itself, since the kit's getter alone would not show that the text
  // reached the widget.
  auto* editor = test_support::widget_of(form)->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), QString::fromUtf8("下载地址:%1").arg(kRounds - 1));
  for (size_t k = 0; k < thumbnails.size(); ++k) EXPECT_GT(thumbnails[k].Identity(), 0);
  // Each thumbnail keeps the identity of its last create on the worker, and no two share one.
  EXPECT_EQ(thumbnail_ids.size(), thumbnails.size());
  // Entry j was noted in round 49 + j, which used box (49 + j) % 11: entry 0 belongs to box 5,
  // entry 6 to box 0.
  for (size_t j = 0; j < thumbnail_ids.size(); ++j)
    EXPECT_EQ(thumbnails[(kRounds - 11 + j) % 11].Identity(), thumbnail_ids[j]) << j;
  EXPECT_EQ(std::set<int>(thumbnail_ids.begin(), thumbnail_ids.end()).size(), thumbnails.size());
  const QImage image = grab_window(form);
  EXPECT_EQ(image.pixelColor(250, 70), QColor(Qt::red));
  // Box k starts at x = 10 + 30k, y = 200, so this point lies 10 pixels inside it both ways.
  for (int k = 0; k < 11; ++k) EXPECT_EQ(image.pixelColor(20 + k * 30, 210), QColor(Qt::red));
}

TEST_F(KitTest, EditTextFromAWorkerWaitsForTheWindowsThread) {
  kit::ExHost host;
  ASSERT_TRUE(attach(host));
  kit::EditBox box;
  box.CreateEdit({.window = hwnd, .rect = {10, 40, 200, 24},
                  .text = rt::from_utf8("下载地址:")});
  auto* editor = test_support::widget_of(form)->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), QString::fromUtf8("下载地址:"));
  std::atomic<bool> done{false};
  QString seen_by_worker_after_set;
  std::thread worker([&] {
    box.EditText("http://127.0.0.1/a.zip");
    done = true;
  });
  // The wait comes before the join so that the window's thread can still handle events while the
  // setter needs it.
  EXPECT_TRUE(wait_until([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(editor->text(), "http://127.0.0.1/a.zip");
  // What the user types is in the text too.
  editor->setFocus();
  // End moves the cursor behind the last character, so the x is appended.
  test_support::press_key(form, Qt::Key_End);
  test_support::press_key(form, Qt::Key_X);
  EXPECT_EQ(box.EditText(), "http://127.0.0.1/a.zipx");
}

TEST_F(KitTest, AWorkerCreatingAnEditBoxGetsARealEditor) {
  kit::ExHost host;
  ASSERT_TRUE(attach(host));
  kit::EditBox box;
  // Doubles as the finished flag: it starts at 0, and the wait ends once the create has stored
  // another identity.
  std::atomic<int> id{0};
  std::thread worker([&] {
    id = box.CreateEdit({.window = hwnd, .rect = {10, 40, 200, 24}, .text = "x",
                         .border_style = kit::BorderStyle::kFrame});
  });
  EXPECT_TRUE(wait_until([&] { return id.load() != 0; }));
  worker.join();
  EXPECT_EQ(box.Identity(), id.load());
  auto* editor = test_support::widget_of(form)->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "x");
  const QImage image = grab_window(form);
  EXPECT_EQ(image.pixelColor(10, 40), QColor(100, 100, 100));  // its frame
}

}  // namespace
