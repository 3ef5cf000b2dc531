/*
 * Asks the X11 compositor, through a window property, to blur what lies behind a Qt window.
 * enable_blur_behind works on Qt's own xcb connection and finds the libxcb functions at run time,
 * returning without effect when a piece is missing.
 */
#include "kit/blur.h"

#include <dlfcn.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdint>
#include <cstring>

namespace kit {
namespace {

// The few libxcb calls needed, reached at run time: libxcb is there wherever Qt's xcb
// platform runs, and other platforms need nothing.
struct Cookie {
  unsigned int sequence;
};
// The fields must keep libxcb's order and sizes, since atom is read straight from the library's
// reply.
struct AtomReply {
  uint8_t response_type, pad0;
  uint16_t sequence;
  uint32_t length;
  uint32_t atom;
};
using InternAtom = Cookie (*)(void*, uint8_t, uint16_t, const char*);
using InternAtomReply = AtomReply* (*)(void*, Cookie, void**);
using ChangeProperty = Cookie (*)(void*, uint8_t, uint32_t, uint32_t, uint32_t, uint8_t, uint32_t,
                                  const void*);
using Flush = int (*)(void*);

constexpr uint8_t kPropModeReplace = 0;
constexpr uint32_t kAtomCardinal = 6;

}  // namespace

void enable_blur_behind(QWidget* window) {
  if (!window || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  // Loaded once and never closed, so the functions looked up in it stay valid; a failed load is
  // not tried again.
  static void* library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (!library) return;
  auto intern = reinterpret_cast<InternAtom>(dlsym(library, "xcb_intern_atom"));
  auto reply_of = reinterpret_cast<InternAtomReply>(dlsym(library, "xcb_intern_atom_reply"));
  auto change = reinterpret_cast<ChangeProperty>(dlsym(library, "xcb_change_property"));
  auto flush = reinterpret_cast<Flush>(dlsym(library, "xcb_flush"));
  if (!intern || !reply_of || !change || !flush) return;
  void* connection = x11->connection();
  const char* name = "_KDE_NET_WM_BLUR_BEHIND_REGION";
  AtomReply* reply =
      reply_of(connection, intern(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
  if (!reply) return;
  const uint32_t atom = reply->atom;
  // libxcb allocates the reply with malloc and leaves it to the caller, so the atom is copied out
  // first.
  free(reply);
  // An empty region asks for the whole window.
  change(connection, kPropModeReplace, uint32_t(window->winId()), atom, kAtomCardinal, 32, 0,
         nullptr);
  // The change is only queued until the connection is flushed.
  flush(connection);
}

}  // namespace kit
