// Setters and creates from a worker thread while the window's thread keeps repainting.

#include <QLineEdit>
#include <atomic>
#include <thread>

#include "tests/test_kit_support.h"

using namespace kit_test;
using test_support::grab_window;
using test_support::wait_until;

namespace {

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

  constexpr int kRounds = 60;
  std::vector<kit::ExPictureBox> thumbnails(11);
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

  EXPECT_EQ(label.LabelText(), rt::int_to_text(kRounds - 1));
  EXPECT_EQ(button.ButtonText(), rt::from_utf8("下载") + rt::int_to_text(kRounds - 1));
  EXPECT_EQ(button.ButtonEffectColour(), 0xDF0000FFu + kRounds - 1);
  EXPECT_EQ(button.ButtonFontStyle(), (kRounds - 1) % 2);
  EXPECT_EQ(preview.Picture(), (kRounds - 1) % 2 ? red : blue);
  EXPECT_EQ(address.EditText(), rt::from_utf8("下载地址:") + rt::int_to_text(kRounds - 1));
  auto* editor = test_support::widget_of(form)->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), QString::fromUtf8("下载地址:%1").arg(kRounds - 1));
  for (size_t k = 0; k < thumbnails.size(); ++k) EXPECT_GT(thumbnails[k].Identity(), 0);
  const QImage image = grab_window(form);
  EXPECT_EQ(image.pixelColor(250, 70), QColor(Qt::red));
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
  EXPECT_TRUE(wait_until([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(editor->text(), "http://127.0.0.1/a.zip");
  // What the user types is in the text too.
  editor->setFocus();
  test_support::press_key(form, Qt::Key_End);
  test_support::press_key(form, Qt::Key_X);
  EXPECT_EQ(box.EditText(), "http://127.0.0.1/a.zipx");
}

TEST_F(KitTest, AWorkerCreatingAnEditBoxGetsARealEditor) {
  kit::ExHost host;
  ASSERT_TRUE(attach(host));
  kit::EditBox box;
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
