// Form windows on Qt widgets: one frameless, translucent top-level QWidget per loaded instance.
// The window's thread owns every widget; other threads reach it through blocking calls, and
// read settings from a cached copy kept under g_mutex.

#include "runtime/window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "runtime/window_impl.h"
#include "runtime/window_native.h"

namespace rt {
namespace {

struct ControlCopy {
  std::string name;
  int left, top, width, height;
  bool visible;
};

class FormWidget;

struct Instance {
  int handle = 0;
  FormWindow* form = nullptr;
  bool start_window = false;
  // Window thread only.
  FormWidget* widget = nullptr;
  WindowDelegate* delegate = nullptr;
  QEventLoop* loop = nullptr;
  bool closing = false;
  bool creating = false;  // its created event is running
  bool hidden_by_code = false;
  // Cached copies, under g_mutex.
  int left = 0, top = 0, width = 0, height = 0;
  bool visible = false, disabled = false;
  Text title;
  std::vector<ControlCopy> controls;
};

// Never destroyed: kit objects released by static destructors at exit may still ask.
std::mutex& g_mutex = *new std::mutex;
std::map<int, std::shared_ptr<Instance>>& g_instances = *new std::map<int, std::shared_ptr<Instance>>;
int g_next_handle = 1;
QThread* g_window_thread = nullptr;
bool g_start_closed = false;
QEventLoop* g_main_loop = nullptr;
MessageBoxRecord g_last_box;

std::shared_ptr<Instance> find_handle(int handle) {
  std::lock_guard lock(g_mutex);
  auto it = g_instances.find(handle);
  return it == g_instances.end() ? nullptr : it->second;
}

std::shared_ptr<Instance> find(const FormWindow& form) {
  std::lock_guard lock(g_mutex);
  auto it = g_instances.find(form.instance);
  return it == g_instances.end() ? nullptr : it->second;
}

QString to_qstring(const Text& text) { return QString::fromStdString(to_utf8(text)); }

void begin_close(int handle);

bool is_input_event(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
      return true;
    default:
      return false;
  }
}

class FormWidget : public QWidget {
 public:
  explicit FormWidget(int handle)
      : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), handle_(handle) {
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
  }
  WindowDelegate* delegate = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (delegate) delegate->paint(painter);
  }

  bool event(QEvent* event) override {
    const bool input = is_input_event(event->type());
    if (input && !isEnabled()) return true;  // a disabled window takes no input
    if (event->type() == QEvent::Move) {
      if (auto inst = find_handle(handle_)) {
        std::lock_guard lock(g_mutex);
        inst->left = x();
        inst->top = y();
      }
    }
    if (delegate && event->type() != QEvent::Paint && delegate->window_event(event)) return true;
    return QWidget::event(event);
  }

  void closeEvent(QCloseEvent* event) override {
    // The close is carried out by begin_close, outside this handler, so the animation's
    // local loop does not run inside Qt's close handling.
    event->ignore();
    begin_close(handle_);
  }

 private:
  int handle_;
};

void destroy_instance(const std::shared_ptr<Instance>& inst) {
  if (inst->delegate) inst->delegate->window_destroyed();
  inst->delegate = nullptr;
  FormWidget* widget = inst->widget;
  {
    std::lock_guard lock(g_mutex);
    g_instances.erase(inst->handle);
    if (inst->form && inst->form->instance == inst->handle) inst->form->instance = 0;
    inst->visible = false;
    inst->widget = nullptr;
  }
  delete widget;
  if (inst->loop) inst->loop->quit();
  if (inst->start_window) {
    g_start_closed = true;
    if (g_main_loop) g_main_loop->quit();
  }
}

void run_close_sequence(int handle) {
  auto inst = find_handle(handle);
  if (!inst || !inst->widget) return;
  if (inst->creating || window_thread_waiting()) {
    // A close that arrives while the created event runs (its show animation handles events)
    // waits until the window has been set up, and one that arrives while the window's thread
    // waits (for a read, a lock) until that wait has ended; a window disabled meanwhile
    // refuses it.
    QTimer::singleShot(10, qApp, [handle] { run_close_sequence(handle); });
    return;
  }
  {
    std::lock_guard lock(g_mutex);
    if (inst->disabled) {
      inst->closing = false;
      return;
    }
  }
  if (inst->delegate) inst->delegate->before_hide_on_close();
  if (!inst->widget) return;
  inst->widget->hide();
  {
    std::lock_guard lock(g_mutex);
    inst->visible = false;
  }
  if (inst->form && inst->form->on_closing) inst->form->on_closing();
  destroy_instance(inst);
}

void begin_close(int handle) {
  auto inst = find_handle(handle);
  if (!inst || inst->closing) return;
  {
    std::lock_guard lock(g_mutex);
    if (inst->disabled) return;  // a disabled window refuses every close request
  }
  inst->closing = true;
  QTimer::singleShot(0, qApp, [handle] { run_close_sequence(handle); });
}

std::shared_ptr<Instance> create_instance(FormWindow& form, bool start_window) {
  auto inst = std::make_shared<Instance>();
  inst->form = &form;
  inst->start_window = start_window;
  inst->left = form.left;
  inst->top = form.top;
  inst->width = std::max(1, form.width);
  inst->height = std::max(1, form.height);
  inst->title = form.title;
  for (const FormControl& c : form.controls)
    inst->controls.push_back({c.name, c.left, c.top, c.width, c.height, c.visible});
  {
    std::lock_guard lock(g_mutex);
    inst->handle = g_next_handle++;
  }
  auto* widget = new FormWidget(inst->handle);
  widget->setWindowTitle(to_qstring(form.title));
  widget->move(inst->left, inst->top);
  widget->setFixedSize(inst->width, inst->height);
  inst->widget = widget;
  {
    std::lock_guard lock(g_mutex);
    g_instances[inst->handle] = inst;
    form.instance = inst->handle;
  }
  return inst;
}

// Runs `work` on the loaded instance of `form`, on the window's thread.
void on_instance(FormWindow& form, const std::function<void(Instance&)>& work) {
  run_on_window_thread([&] {
    auto inst = find(form);
    if (inst && inst->widget) work(*inst);
  });
}

template <typename T>
T read_cached(const FormWindow& form, T Instance::*member) {
  auto inst = find(form);
  if (!inst) return T{};
  std::lock_guard lock(g_mutex);
  return (*inst).*member;
}

const ControlCopy* control_named(const Instance& inst, std::string_view name) {
  for (const ControlCopy& c : inst.controls)
    if (c.name == name) return &c;
  return nullptr;
}

template <typename F>
auto read_control(const FormWindow& form, std::string_view name, F field) {
  auto inst = find(form);
  std::lock_guard lock(g_mutex);
  const ControlCopy* c = inst ? control_named(*inst, name) : nullptr;
  return c ? field(*c) : decltype(field(*c)){};
}

}  // namespace

bool is_form_window_object(QObject* object) {
  if (auto* widget = qobject_cast<QWidget*>(object))
    return dynamic_cast<FormWidget*>(widget->window()) != nullptr;
  auto* window = qobject_cast<QWindow*>(object);
  if (!window) return false;
  std::lock_guard lock(g_mutex);
  for (const auto& [handle, inst] : g_instances)
    if (inst->widget && inst->widget->windowHandle() == window) return true;
  return false;
}

// --- native hooks --------------------------------------------------------------------------

QWidget* window_widget(int handle) {
  auto inst = find_handle(handle);
  return inst ? inst->widget : nullptr;
}

bool set_window_delegate(int handle, WindowDelegate* delegate) {
  auto inst = find_handle(handle);
  if (!inst || !inst->widget) return false;
  if (delegate && inst->delegate && inst->delegate != delegate) return false;
  inst->delegate = delegate;
  inst->widget->delegate = delegate;
  inst->widget->update();
  return true;
}

WindowDelegate* window_delegate(int handle) {
  auto inst = find_handle(handle);
  return inst ? inst->delegate : nullptr;
}

void set_window_shown(int handle, bool visible) {
  auto inst = find_handle(handle);
  if (!inst || !inst->widget) return;
  inst->widget->setVisible(visible);
  std::lock_guard lock(g_mutex);
  inst->visible = visible;
}

bool on_window_thread() {
  return g_window_thread != nullptr && QThread::currentThread() == g_window_thread;
}

namespace {

// Work handed to the window's thread. The queue and the wait are our own (a mutex and a
// condition variable, which every checker sees); Qt only carries an empty wake-up event.
struct HandOff {
  std::function<void()> work;
  bool done = false;
};
std::mutex g_handoff_mutex;
std::condition_variable g_handoff_done;
std::deque<std::shared_ptr<HandOff>> g_handoffs;
const QEvent::Type kHandOffEvent = static_cast<QEvent::Type>(QEvent::User + 731);

class HandOffReceiver : public QObject {
 protected:
  // Only wake-up events are posted to this object. The event itself is not looked at: Qt
  // hands it over inside its own (unchecked) code, and the job comes from our queue.
  void customEvent(QEvent*) override {
    std::shared_ptr<HandOff> job;
    {
      std::lock_guard lock(g_handoff_mutex);
      if (g_handoffs.empty()) return;
      job = std::move(g_handoffs.front());
      g_handoffs.pop_front();
    }
    try {
      job->work();
    } catch (...) {
      // Nothing may escape into the event loop, and the waiting caller must be released.
    }
    {
      std::lock_guard lock(g_handoff_mutex);
      job->done = true;
    }
    g_handoff_done.notify_all();
  }
};
HandOffReceiver* g_handoff_receiver = nullptr;

std::shared_ptr<HandOff> hand_off(std::function<void()> work) {
  auto job = std::make_shared<HandOff>();
  job->work = std::move(work);
  {
    std::lock_guard lock(g_handoff_mutex);
    g_handoffs.push_back(job);
  }
  QCoreApplication::postEvent(g_handoff_receiver, new QEvent(kHandOffEvent));
  return job;
}

}  // namespace

void run_on_window_thread(const std::function<void()>& work) {
  if (!qApp || on_window_thread() || !g_window_thread || !g_handoff_receiver) {
    work();
    return;
  }
  auto job = hand_off([&work] { work(); });
  std::unique_lock lock(g_handoff_mutex);
  g_handoff_done.wait(lock, [&] { return job->done; });
}

void post_to_window_thread(std::function<void()> work) {
  if (!qApp || !g_handoff_receiver) return;
  hand_off(std::move(work));
}

MessageBoxRecord last_message_box() {
  std::lock_guard lock(g_mutex);
  return g_last_box;
}

// --- the process ---------------------------------------------------------------------------

void run_created_event(Instance& inst, FormWindow& window) {
  inst.creating = true;
  if (window.on_created) window.on_created();
  inst.creating = false;
}

void init_runtime(int& argc, char** argv) {
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  g_window_thread = QThread::currentThread();
  if (!g_handoff_receiver) g_handoff_receiver = new HandOffReceiver;
}

void load_start_window(FormWindow& window) {
  g_start_closed = false;
  auto inst = create_instance(window, true);
  run_created_event(*inst, window);
}

int run_message_loop() {
  if (g_start_closed) return 0;
  QEventLoop loop;
  g_main_loop = &loop;
  loop.exec();
  g_main_loop = nullptr;
  return 0;
}

void load_window(FormWindow& window, bool modal) {
  auto inst = create_instance(window, false);
  if (modal) inst->widget->setWindowModality(Qt::ApplicationModal);
  run_created_event(*inst, window);
  if (inst->widget && !inst->widget->isVisible() && !inst->hidden_by_code && !inst->closing) {
    inst->widget->show();
    std::lock_guard lock(g_mutex);
    inst->visible = true;
  }
  if (!modal || !inst->widget) return;
  QEventLoop loop;
  inst->loop = &loop;
  loop.exec();
  inst->loop = nullptr;
}

void request_close(FormWindow& window) {
  on_instance(window, [](Instance& inst) { begin_close(inst.handle); });
}

void process_events() {
  if (!qApp || !on_window_thread()) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int get_window_handle(const FormWindow& window) {
  return find(window) ? window.instance : 0;
}

bool is_loaded(const FormWindow& window) { return find(window) != nullptr; }

// --- window settings -----------------------------------------------------------------------

bool window_visible(const FormWindow& w) { return read_cached(w, &Instance::visible); }
int window_left(const FormWindow& w) { return read_cached(w, &Instance::left); }
int window_top(const FormWindow& w) { return read_cached(w, &Instance::top); }
int window_width(const FormWindow& w) { return read_cached(w, &Instance::width); }
int window_height(const FormWindow& w) { return read_cached(w, &Instance::height); }
bool window_disabled(const FormWindow& w) { return read_cached(w, &Instance::disabled); }
Text window_title(const FormWindow& w) { return read_cached(w, &Instance::title); }

void set_window_visible(FormWindow& window, bool visible) {
  on_instance(window, [visible](Instance& inst) {
    if (!visible) inst.hidden_by_code = true;
    inst.widget->setVisible(visible);
    std::lock_guard lock(g_mutex);
    inst.visible = visible;
  });
}

void set_window_left(FormWindow& window, int left) {
  on_instance(window, [left](Instance& inst) {
    inst.widget->move(left, inst.widget->y());
    std::lock_guard lock(g_mutex);
    inst.left = left;
  });
}

void set_window_top(FormWindow& window, int top) {
  on_instance(window, [top](Instance& inst) {
    inst.widget->move(inst.widget->x(), top);
    std::lock_guard lock(g_mutex);
    inst.top = top;
  });
}

void set_window_width(FormWindow& window, int width) {
  on_instance(window, [width](Instance& inst) {
    const int w = std::max(1, width);
    inst.widget->setFixedSize(w, inst.widget->height());
    std::lock_guard lock(g_mutex);
    inst.width = w;
  });
}

void set_window_height(FormWindow& window, int height) {
  on_instance(window, [height](Instance& inst) {
    const int h = std::max(1, height);
    inst.widget->setFixedSize(inst.widget->width(), h);
    std::lock_guard lock(g_mutex);
    inst.height = h;
  });
}

void set_window_disabled(FormWindow& window, bool disabled) {
  on_instance(window, [disabled](Instance& inst) {
    {
      std::lock_guard lock(g_mutex);
      inst.disabled = disabled;
    }
    inst.widget->setEnabled(!disabled);
  });
}

void set_window_title(FormWindow& window, const Text& title) {
  on_instance(window, [&title](Instance& inst) {
    {
      std::lock_guard lock(g_mutex);
      inst.title = title;
    }
    inst.widget->setWindowTitle(to_qstring(title));
    inst.widget->update();
  });
}

// --- standard controls ---------------------------------------------------------------------

int control_left(const FormWindow& w, std::string_view n) {
  return read_control(w, n, [](const ControlCopy& c) { return c.left; });
}
int control_top(const FormWindow& w, std::string_view n) {
  return read_control(w, n, [](const ControlCopy& c) { return c.top; });
}
int control_width(const FormWindow& w, std::string_view n) {
  return read_control(w, n, [](const ControlCopy& c) { return c.width; });
}
int control_height(const FormWindow& w, std::string_view n) {
  return read_control(w, n, [](const ControlCopy& c) { return c.height; });
}
bool control_visible(const FormWindow& w, std::string_view n) {
  return read_control(w, n, [](const ControlCopy& c) { return c.visible; });
}

void set_control_visible(FormWindow& window, std::string_view name, bool visible) {
  // Placeholders are never drawn (the kit host draws the window), so this is only data.
  auto inst = find(window);
  if (!inst) return;
  std::lock_guard lock(g_mutex);
  for (ControlCopy& c : inst->controls)
    if (c.name == name) c.visible = visible;
}

// --- clipboard and message boxes -----------------------------------------------------------

void set_clipboard_text(const Text& text) {
  const QString unicode = to_qstring(text);
  run_on_window_thread([&unicode] {
    if (qApp) QGuiApplication::clipboard()->setText(unicode);
  });
}

Text clipboard_text() {
  QString unicode;
  run_on_window_thread([&unicode] {
    if (qApp) unicode = QGuiApplication::clipboard()->text();
  });
  return from_utf8(unicode.toStdString());
}

void message_box(const Text& text, int style, const Text& title) {
  const QString unicode_text = to_qstring(text);
  const QString unicode_title = to_qstring(title);
  run_on_window_thread([&] {
    {
      std::lock_guard lock(g_mutex);
      g_last_box.text = unicode_text;
      g_last_box.title = unicode_title;
      g_last_box.style = style;
      ++g_last_box.count;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (style & 0xF0) {
      case 0x10: icon = QMessageBox::Critical; break;
      case 0x20: icon = QMessageBox::Question; break;
      case 0x30: icon = QMessageBox::Warning; break;
      case 0x40: icon = QMessageBox::Information; break;
      default: break;
    }
    QMessageBox box(icon, unicode_title, unicode_text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
  });
}

void set_program_icon(const Bytes& image_file) {
  const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(image_file.data()),
                                        static_cast<int>(image_file.size()));
  if (!image.isNull()) QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image)));
}

}  // namespace rt
