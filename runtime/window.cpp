// Form windows on Qt widgets: the registry of loaded instances, loading them, the message
// loop and the window settings. The window's thread owns every widget (runtime/window_form.cpp);
// other threads reach it through blocking calls (runtime/window_handoff.cpp), and read settings
// from a cached copy kept under the registry's mutex.

#include "runtime/window.h"

#include <QApplication>
#include <QEventLoop>
#include <QWindow>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "runtime/window_impl.h"
#include "runtime/window_instance.h"
#include "runtime/window_native.h"

namespace rt {
namespace {

// Never destroyed: kit objects released by static destructors at exit may still ask.
std::mutex& g_mutex = *new std::mutex;
// Shared ownership lets code that has looked an instance up keep its record after destroy_instance
// erases the entry. Such code must still check `widget`, which is null from then on.
std::map<int, std::shared_ptr<Instance>>& g_instances = *new std::map<int, std::shared_ptr<Instance>>;
// Counts up from 1 and is not reused, so 0 in FormWindow::instance can stand for "not loaded" and
// an old handle finds nothing.
int g_next_handle = 1;
// Remembers a close that happens before run_message_loop has a loop to quit.
bool g_start_closed = false;
// Set only while run_message_loop is executing.
QEventLoop* g_main_loop = nullptr;

}  // namespace

std::mutex& window_registry_mutex() { return g_mutex; }

// The lock is released before returning. The mutex is not recursive, so callers must not hold it
// here, but may take it afterwards.
std::shared_ptr<Instance> find_handle(int handle) {
  std::lock_guard lock(g_mutex);
  auto it = g_instances.find(handle);
  return it == g_instances.end() ? nullptr : it->second;
}

// `form.instance` is read under the lock because loading and destroying write it there. A form
// holding 0 matches no entry.
std::shared_ptr<Instance> find_form(const FormWindow& form) {
  std::lock_guard lock(g_mutex);
  auto it = g_instances.find(form.instance);
  return it == g_instances.end() ? nullptr : it->second;
}

QString to_qstring(const Text& text) { return QString::fromStdString(to_utf8(text)); }

// The delegate is told first, while the widget still exists. The record is then detached under the
// lock, but the widget is deleted outside it, since widget event handlers take the same mutex.
void destroy_instance(const std::shared_ptr<Instance>& inst) {
  if (inst->delegate) inst->delegate->window_destroyed();
  inst->delegate = nullptr;
  FormWidget* widget = inst->widget;
  {
    std::lock_guard lock(g_mutex);
    g_instances.erase(inst->handle);
    // The form may have been loaded again meanwhile. If handle 3 closes while the form already
    // names handle 5, the 5 must stay.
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

namespace {

// Copies the form's values into a fresh record, so later changes to settings and controls leave
// the definition untouched for the next load. The widget is not shown here.
std::shared_ptr<Instance> create_instance(FormWindow& form, bool start_window) {
  auto inst = std::make_shared<Instance>();
  inst->form = &form;
  inst->start_window = start_window;
  inst->left = form.left;
  inst->top = form.top;
  // Sizes are kept at 1 or more: a form width of 0 or -5 becomes 1.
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
    // The instance is published last, so another thread that finds it sees a filled-in record with
    // its widget.
    std::lock_guard lock(g_mutex);
    g_instances[inst->handle] = inst;
    form.instance = inst->handle;
  }
  return inst;
}

// Runs `work` on the loaded instance of `form`, on the window's thread.
void on_instance(FormWindow& form, const std::function<void(Instance&)>& work) {
  // The lookup happens inside the handed-over work. Instances are destroyed on that same thread,
  // so the widget cannot vanish between the check and its use. For a form that is not loaded,
  // `work` is skipped.
  run_on_window_thread([&] {
    auto inst = find_form(form);
    if (inst && inst->widget) work(*inst);
  });
}

// find_form has released the lock by the time it is taken again here. If the instance is destroyed
// in between, the shared pointer keeps the record readable. The value is copied under the lock; an
// unloaded form gives T{}, such as 0 or false.
template <typename T>
T read_cached(const FormWindow& form, T Instance::*member) {
  auto inst = find_form(form);
  if (!inst) return T{};
  std::lock_guard lock(g_mutex);
  return (*inst).*member;
}

// The caller must hold the registry mutex for as long as it uses the pointer, which points into
// `inst.controls`. The first control with the name wins.
const ControlCopy* control_named(const Instance& inst, std::string_view name) {
  for (const ControlCopy& c : inst.controls)
    if (c.name == name) return &c;
  return nullptr;
}

// `field` runs under the registry mutex, so it must not call anything that takes it. A missing
// form or control gives the zero value of the field's type.
template <typename F>
auto read_control(const FormWindow& form, std::string_view name, F field) {
  auto inst = find_form(form);
  std::lock_guard lock(g_mutex);
  const ControlCopy* c = inst ? control_named(*inst, name) : nullptr;
  return c ? field(*c) : decltype(field(*c)){};
}

// While `creating` is set, run_close_sequence keeps postponing itself, so a close requested during
// the event cannot destroy the instance under it.
void run_created_event(Instance& inst, FormWindow& window) {
  inst.creating = true;
  if (window.on_created) window.on_created();
  inst.creating = false;
}

}  // namespace

// A widget is judged by its top-level window. A QWindow is not a widget, so it is compared with
// the system window of each loaded instance instead.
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

// A window has one delegate at a time: a different one is refused until the current one is cleared
// with nullptr. The record's pointer serves closing and the widget's serves painting and events,
// so both change together.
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
  // Done before locking, because showing can deliver events whose handlers take the registry
  // mutex.
  inst->widget->setVisible(visible);
  std::lock_guard lock(g_mutex);
  inst->visible = visible;
}

// --- the process ---------------------------------------------------------------------------

void init_runtime(int& argc, char** argv) {
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  // The close sequence hides a window before its closing event runs, and hiding the last one must
  // not end the application. destroy_instance ends the loops instead.
  QApplication::setQuitOnLastWindowClosed(false);
  adopt_window_thread();
}

void load_start_window(FormWindow& window) {
  // Cleared before creation so that an earlier start window's close does not make the next
  // run_message_loop return at once.
  g_start_closed = false;
  auto inst = create_instance(window, true);
  run_created_event(*inst, window);
}

int run_message_loop() {
  // A quit() issued before exec() is not remembered, so without this test the loop would wait for
  // a window that is already gone.
  if (g_start_closed) return 0;
  QEventLoop loop;
  g_main_loop = &loop;
  loop.exec();
  g_main_loop = nullptr;
  return 0;
}

void load_window(FormWindow& window, bool modal) {
  auto inst = create_instance(window, false);
  // Must precede showing, since Qt ignores a modality change on a visible window.
  if (modal) inst->widget->setWindowModality(Qt::ApplicationModal);
  run_created_event(*inst, window);
  // The created event may have shown the window itself, hidden it on purpose or asked it to close;
  // in each case it is left as it is.
  if (inst->widget && !inst->widget->isVisible() && !inst->hidden_by_code && !inst->closing) {
    inst->widget->show();
    std::lock_guard lock(g_mutex);
    inst->visible = true;
  }
  // With the widget already gone, nothing would later quit the modal loop, so it must not be
  // entered.
  if (!modal || !inst->widget) return;
  QEventLoop loop;
  inst->loop = &loop;
  loop.exec();
  inst->loop = nullptr;
}

// Returns once the close has been queued, not when the window has closed: begin_close defers the
// sequence to a timer.
void request_close(FormWindow& window) {
  on_instance(window, [](Instance& inst) { begin_close(inst.handle); });
}

void process_events() {
  if (!qApp || !on_window_thread()) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int get_window_handle(const FormWindow& window) {
  return find_form(window) ? window.instance : 0;
}

bool is_loaded(const FormWindow& window) { return find_form(window) != nullptr; }

// --- window settings -----------------------------------------------------------------------

bool window_visible(const FormWindow& w) { return read_cached(w, &Instance::visible); }
// Left and top also follow Move events, through FormWidget::event. Width and height hold the
// clamped values, not necessarily those the caller passed.
int window_left(const FormWindow& w) { return read_cached(w, &Instance::left); }
int window_top(const FormWindow& w) { return read_cached(w, &Instance::top); }
int window_width(const FormWindow& w) { return read_cached(w, &Instance::width); }
int window_height(const FormWindow& w) { return read_cached(w, &Instance::height); }
bool window_disabled(const FormWindow& w) { return read_cached(w, &Instance::disabled); }
Text window_title(const FormWindow& w) { return read_cached(w, &Instance::title); }

void set_window_visible(FormWindow& window, bool visible) {
  on_instance(window, [visible](Instance& inst) {
    // Tells load_window not to show the window after the created event. Showing it again does not
    // reset the flag.
    if (!visible) inst.hidden_by_code = true;
    inst.widget->setVisible(visible);
    std::lock_guard lock(g_mutex);
    inst.visible = visible;
  });
}

void set_window_left(FormWindow& window, int left) {
  on_instance(window, [left](Instance& inst) {
    // The move comes before the lock because it can call FormWidget::event directly, which takes
    // the same mutex to store the position.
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
    // A fixed size sets both dimensions, so the current height is passed along unchanged.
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
      // The cached flag is what begin_close and run_close_sequence test. The lock ends before
      // setEnabled, which sends events that may lead back to code needing it.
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
    // Requests a repaint, since a title drawn by the delegate does not follow setWindowTitle by
    // itself.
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
  auto inst = find_form(window);
  if (!inst) return;
  // No widget is touched, so this runs on the calling thread under the lock instead of being
  // handed over.
  std::lock_guard lock(g_mutex);
  // Changes every control with this name, whereas reading uses the first; an unknown name changes
  // nothing.
  for (ControlCopy& c : inst->controls)
    if (c.name == name) c.visible = visible;
}

}  // namespace rt
