/*
 * Gives an edit box its Qt widget and carries text between the two. make_editor copies the
 * control's settings under the host's lock and builds a one-line or multi-line widget from them.
 * The widget's change signal then writes back into edit_text. set_editor_contents pushes text the
 * other way and sets off the same signal, so the cached copy follows by itself.
 */
#include "kit/edit_widget.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>

#include "kit/picture.h"

namespace kit {
namespace {

QString css_colour(Argb argb) {
  const QColor c = to_qcolor(argb);
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QString unicode(const Text& text) { return QString::fromStdString(rt::to_utf8(text)); }

// The editor gives line breaks as "\n"; the kit's texts use CR LF.
Text system_text(const QString& text, bool multi_line) {
  QString t = text;
  if (multi_line) t.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  return rt::from_utf8(t.toStdString());
}

QString editor_text(const Text& text, bool multi_line) {
  QString t = unicode(text);
  // CR LF must go first: replacing lone CRs first would turn "a\r\nb" into "a\n\nb", one line
  // break too many.
  if (multi_line) t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace('\r', '\n');
  return t;
}

// `keep` stores the editor's text in the control at every change.
using Keep = std::function<void(const QString& now)>;

QWidget* make_multi_line(const EditOptions& o, const Text& text, const QString& style,
                         const Keep& keep, QWidget* parent) {
  auto* e = new QPlainTextEdit(parent);
  e->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(style));
  e->setTabChangesFocus(true);
  // Bit 1 also decides wrapping: 2, the default, wraps at the widget's width, while 1 and 3 leave
  // long lines whole for the horizontal bar to reach. 0 wraps and shows no bar.
  const int bars = o.scroll_bars.value_or(2);  // 1 horizontal, 2 vertical, 3 both
  e->setVerticalScrollBarPolicy(bars & 2 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  e->setHorizontalScrollBarPolicy(bars & 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  e->setLineWrapMode(bars & 1 ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
  e->setPlainText(editor_text(text, true));
  // Connected after the first fill, so that fill isn't reported as a change. This signal carries
  // no text, hence toPlainText.
  QObject::connect(e, &QPlainTextEdit::textChanged, e, [e, keep] { keep(e->toPlainText()); });
  return e;
}

QWidget* make_one_line(const EditOptions& o, const Text& text, const QString& style,
                       const Keep& keep, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setStyleSheet(QStringLiteral("QLineEdit { %1 padding: 0px 2px; }").arg(style));
  // Either setting alone hides the typing; mask_char is only tested for being set.
  if (o.input_mode == 1 || !o.mask_char.empty()) e->setEchoMode(QLineEdit::Password);
  e->setText(editor_text(text, false));
  // setText leaves the cursor at the end, which would scroll a long text out of its beginning.
  e->setCursorPosition(0);
  QObject::connect(e, &QLineEdit::textChanged, e, keep);
  return e;
}

}  // namespace

QWidget* make_editor(const std::shared_ptr<ControlImpl>& control, QWidget* parent) {
  EditOptions o;
  Rect rect;
  Text text;
  {
    std::lock_guard lock(control->host->mutex);
    if (!control->alive) return nullptr;
    o = control->edit;
    rect = control->rect;
    // Taken from edit_text, not from the options, so the editor starts with the control's current
    // text.
    text = control->edit_text;
  }
  const bool multi = o.multi_line;
  const QString frame = o.border_style == BorderStyle::kFrame
                            ? QStringLiteral("1px solid rgb(100,100,100)")
                            : QStringLiteral("none");
  const QString style = QStringLiteral("background: %1; color: %2; border: %3; border-radius: 0px;")
                            .arg(css_colour(o.background_colour), css_colour(o.text_colour), frame);
  // The editor owns this lambda: a shared pointer here would keep the control and its host's core
  // alive as long as the widget.
  std::weak_ptr<ControlImpl> weak = control;
  auto keep = [weak, multi](const QString& now) {
    auto c = weak.lock();
    if (!c) return;
    // Runs inside the widget's change signal, so no one may alter an editor's text while holding
    // the host's lock: the mutex isn't recursive.
    std::lock_guard lock(c->host->mutex);
    c->edit_text = system_text(now, multi);
  };
  QWidget* editor = multi ? make_multi_line(o, text, style, keep, parent)
                          : make_one_line(o, text, style, keep, parent);
  editor->setFont(make_font(o.font));
  editor->setGeometry(rect.left, rect.top, rect.width, rect.height);
  editor->setAttribute(Qt::WA_MacShowFocusRect, false);
  return editor;
}

// The widget's real class picks the branch; null or another kind of widget is left alone.
void set_editor_contents(QWidget* editor, const Text& text) {
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setText(editor_text(text, false));
    line->setCursorPosition(0);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) {
    plain->setPlainText(editor_text(text, true));
  }
}

}  // namespace kit
