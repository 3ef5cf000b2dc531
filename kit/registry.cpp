// Which host is attached to which window, control identities and repaint requests.

#include <QFontDatabase>
#include <QWidget>
#include <atomic>
#include <map>
#include <utility>

#include "kit/control_impl.h"
#include "runtime/window_native.h"

namespace kit {
namespace {

// Never destroyed: hosts released by static destructors at exit may still ask.
std::mutex& g_registry_mutex = *new std::mutex;
std::map<int, std::weak_ptr<HostCore>>& g_cores = *new std::map<int, std::weak_ptr<HostCore>>;
std::atomic<int> g_next_identity{1};

}  // namespace

int type_code(Kind kind) {
  switch (kind) {
    case Kind::PictureBox: return kPictureBoxType;
    case Kind::TextButton: return kTextButton;
    case Kind::Label: return kLabelType;
    case Kind::PictureButton: return kPictureButtonType;
    case Kind::Edit: return kEditType;
  }
  return kNone;
}

std::shared_ptr<HostCore> find_core(int window) {
  std::lock_guard lock(g_registry_mutex);
  auto it = g_cores.find(window);
  if (it == g_cores.end()) return nullptr;
  auto core = it->second.lock();
  if (!core) return nullptr;
  std::lock_guard core_lock(core->mutex);
  return core->attached ? core : nullptr;
}

void register_core(const std::shared_ptr<HostCore>& core) {
  std::lock_guard lock(g_registry_mutex);
  g_cores[core->window] = core;
}

void unregister_core(int window) {
  std::lock_guard lock(g_registry_mutex);
  g_cores.erase(window);
}

int next_identity() { return g_next_identity.fetch_add(1); }

namespace {

// On the window's thread: draws what was asked for since the repaint was queued.
void draw_queued(const std::shared_ptr<HostCore>& c) {
  if (!c) return;
  bool whole;
  QRegion area;
  {
    std::lock_guard lock(c->mutex);
    c->repaint_queued = false;
    whole = std::exchange(c->repaint_whole, false);
    area = std::exchange(c->repaint_area, QRegion());
    if (!c->attached) return;
  }
  if (QWidget* widget = rt::window_widget(c->window)) {
    if (whole)
      widget->update();
    else
      widget->update(area);
  }
}

// Adds to what the next repaint draws (all of the window when `area` is null); queues the
// repaint unless one is queued already.
void queue_repaint(const std::shared_ptr<HostCore>& core, const QRect* area) {
  if (!core) return;
  {
    std::lock_guard lock(core->mutex);
    if (area)
      core->repaint_area += *area;
    else
      core->repaint_whole = true;
    if (std::exchange(core->repaint_queued, true)) return;
  }
  std::weak_ptr<HostCore> weak = core;
  rt::post_to_window_thread([weak] { draw_queued(weak.lock()); });
}

}  // namespace

void request_repaint(const std::shared_ptr<HostCore>& core) { queue_repaint(core, nullptr); }

void request_repaint(const std::shared_ptr<HostCore>& core, const QRect& area) {
  queue_repaint(core, &area);
}

void detach_control(const std::shared_ptr<ControlImpl>& control) {
  if (!control) return;
  auto& core = control->host;
  {
    std::lock_guard lock(core->mutex);
    if (!control->alive) return;
    control->alive = false;
    std::erase(core->controls, control);
  }
  request_repaint(core);
}

}  // namespace kit
