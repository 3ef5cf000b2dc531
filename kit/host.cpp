// ExHost and the kit's start-up.

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

#include "kit/blur.h"
#include "kit/host_impl.h"
#include "kit/picture.h"
#include "runtime/window.h"

namespace kit {
namespace {

// Guards g_default_face, which InitKit sets and default_face may fill in later.
std::mutex g_face_mutex;
QString g_default_face;

}  // namespace

void InitKit() {
  QString face;
  const QStringList families = QFontDatabase::families();
  // Tried in order of preference, first installed one wins; the first two are the Chinese and
  // English names of the same face.
  for (const QString& name : {QStringLiteral("宋体"), QStringLiteral("SimSun"),
                              QStringLiteral("NSimSun")}) {
    if (families.contains(name, Qt::CaseInsensitive)) {
      face = name;
      break;
    }
  }
  if (face.isEmpty()) face = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  std::lock_guard lock(g_face_mutex);
  g_default_face = face;
}

QString default_face() {
  std::lock_guard lock(g_face_mutex);
  // Covers a call before InitKit. Qt's font database needs an application object, so without one
  // the result is empty and the next call tries again.
  if (g_default_face.isEmpty() && qApp)
    g_default_face = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  return g_default_face;
}

QFont make_font(const Font& font) {
  QFont f(font.face.empty() ? default_face() : QString::fromStdString(rt::to_utf8(font.face)));
  // Sizes are pixels, not points; zero or less falls back to 12. Only style 1 is bold, so size 0
  // with style 1 gives 12 pixels bold.
  f.setPixelSize(font.size > 0 ? font.size : 12);
  f.setBold(font.style == 1);
  return f;
}

// --- HostImpl ------------------------------------------------------------------------------

HostImpl::~HostImpl() {
  if (!qApp) return;
  // Waits for the window's thread, so `this` stays valid while the lambda runs.
  rt::run_on_window_thread([this] { detach(); });
}

void HostImpl::detach() {
  if (view_) view_->release();
  // The view may be inside one of its own handlers (a click routine that re-attaches).
  if (view_) view_.release()->deleteLater();
  // core() may read core_ from another thread. Dropping it here ends only this reference: controls
  // hold their own share of the core.
  std::lock_guard lock(mutex_);
  core_.reset();
}

bool HostImpl::attach(const HostSettings& settings) {
  QWidget* widget = rt::window_widget(settings.window);
  // Checked before detach(), so a refused attach leaves the present attachment working. A window
  // that already has a delegate is refused, with no exception for this host's own.
  if (!widget || rt::window_delegate(settings.window)) return false;
  detach();

  // Until register_core publishes it, no other thread can reach the new core, so its fields are
  // filled without its lock.
  auto core = std::make_shared<HostCore>();
  core->window = settings.window;
  core->settings = settings;
  core->background = decode_picture(settings.background_picture);
  // A colour given in the settings wins over the picture's average; background_dark follows from
  // whichever was taken.
  core->background_fill = settings.background_colour ? to_qcolor(*settings.background_colour)
                                                     : average_colour(core->background);
  core->background_dark = is_dark(core->background_fill);
  {
    std::lock_guard lock(mutex_);
    core->click = click_;
    core->hover = hover_;
  }
  view_ = std::make_unique<HostView>(core);
  // Set before the core is registered, so whoever finds the core also finds its view.
  core->view = view_.get();
  register_core(core);
  rt::set_window_delegate(settings.window, view_.get());
  {
    std::lock_guard lock(mutex_);
    core_ = core;
  }
  if (settings.blur_behind) enable_blur_behind(widget);
  widget->update();
  return true;
}

// Kept for later attachments, and handed to the current one.
void HostImpl::set_handler(Callback HostImpl::*mine, Callback HostCore::*current,
                           Callback handler) {
  // Lock order is the host object's mutex first, then the core's. Taking them the other way round
  // elsewhere could deadlock.
  std::lock_guard lock(mutex_);
  this->*mine = handler;
  if (core_) {
    std::lock_guard core_lock(core_->mutex);
    (*core_).*current = handler;
  }
}

void HostImpl::set_click(Callback handler) {
  set_handler(&HostImpl::click_, &HostCore::click, handler);
}

void HostImpl::set_hover(Callback handler) {
  set_handler(&HostImpl::hover_, &HostCore::hover, handler);
}

void HostImpl::set_close_animation(Animation kind) {
  auto c = core();
  // Unlike the handlers, this isn't remembered: without an attachment the call has no effect.
  if (!c) return;
  std::lock_guard lock(c->mutex);
  c->close_animation = kind;
}

void HostImpl::show_animated(Animation kind, int duration_ms) {
  if (auto c = core()) {
    std::lock_guard lock(c->mutex);
    c->show_kind = kind;
    c->show_duration_ms = duration_ms;
  }
  // Called with the core's lock released, as the view's own code may need it.
  if (view_ && !view_->dead()) view_->show_animated(kind, duration_ms);
}

// Returns a shared copy, so the caller can go on using the core even if the host detaches
// meanwhile.
std::shared_ptr<HostCore> HostImpl::core() const {
  std::lock_guard lock(mutex_);
  return core_;
}

int HostImpl::window() const {
  auto c = core();
  if (!c) return 0;
  std::lock_guard lock(c->mutex);
  // core_ can still be set after the attachment has ended, so the flag is tested as well.
  return c->attached ? c->window : 0;
}

// --- ExHost --------------------------------------------------------------------------------

ExHost::ExHost() : impl_(std::make_unique<HostImpl>()) {}
// Defaulted here because unique_ptr can only delete HostImpl where its type is complete.
ExHost::~ExHost() = default;

bool ExHost::Attach(const HostSettings& settings) {
  bool ok = false;
  // Waits for the window's thread, which is why `ok` can be captured by reference and read right
  // after.
  rt::run_on_window_thread([&] { ok = impl_->attach(settings); });
  return ok;
}

void ExHost::SetClickHandler(Callback handler) { impl_->set_click(handler); }
void ExHost::SetHoverHandler(Callback handler) { impl_->set_hover(handler); }

void ExHost::ShowAnimated(Animation kind, int duration_ms) {
  rt::run_on_window_thread([&] { impl_->show_animated(kind, duration_ms); });
}

void ExHost::SetCloseAnimation(Animation kind) { impl_->set_close_animation(kind); }
int ExHost::window() const { return impl_->window(); }

}  // namespace kit
