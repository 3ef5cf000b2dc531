// What the program asks of the desktop beside its windows: the clipboard, message boxes and
// the program's icon.

#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <mutex>

#include "runtime/window.h"
#include "runtime/window_impl.h"
#include "runtime/window_native.h"

namespace rt {
namespace {

std::mutex g_box_mutex;
MessageBoxRecord g_last_box;  // under g_box_mutex

// The count rises with each box, so two boxes with identical text can still be told apart.
void record_message_box(const QString& text, const QString& title, int style) {
  std::lock_guard lock(g_box_mutex);
  g_last_box.text = text;
  g_last_box.title = title;
  g_last_box.style = style;
  ++g_last_box.count;
}

QMessageBox::Icon icon_of(int style) {
  // Only the second hex digit selects the icon: 0x41 & 0xF0 is 0x40, which gives Information.
  switch (style & 0xF0) {
    case 0x10: return QMessageBox::Critical;
    case 0x20: return QMessageBox::Question;
    case 0x30: return QMessageBox::Warning;
    case 0x40: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

void set_clipboard_text(const Text& text) {
  const QString unicode = to_qstring(text);
  // The text is converted on the calling thread; only the clipboard access needs the window's
  // thread. The reference capture is valid because the call waits.
  run_on_window_thread([&unicode] {
    if (qApp) QGuiApplication::clipboard()->setText(unicode);
  });
}

Text clipboard_text() {
  QString unicode;
  run_on_window_thread([&unicode] {
    // Without an application object the work runs directly and the result stays empty.
    if (qApp) unicode = QGuiApplication::clipboard()->text();
  });
  return from_utf8(unicode.toStdString());
}

void message_box(const Text& text, int style, const Text& title) {
  const QString unicode_text = to_qstring(text);
  const QString unicode_title = to_qstring(title);
  run_on_window_thread([&] {
    // Recorded before exec(), which blocks until the box is closed, so last_message_box can report
    // a box that is still open.
    record_message_box(unicode_text, unicode_title, style);
    QMessageBox box(icon_of(style), unicode_title, unicode_text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
  });
}

// Returns a copy made under the lock, so the caller can read it while another box is being
// recorded.
MessageBoxRecord last_message_box() {
  std::lock_guard lock(g_box_mutex);
  return g_last_box;
}

void set_program_icon(const Bytes& image_file) {
  const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(image_file.data()),
                                        static_cast<int>(image_file.size()));
  // Data that Qt cannot decode leaves the current icon in place.
  if (!image.isNull()) QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image)));
}

}  // namespace rt
