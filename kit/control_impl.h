#pragma once
// The state of the kit's controls and of one attachment of a host to a window. A control's
// fields are guarded by its host's mutex; window-thread-only state lives in HostView.

#include <QColor>
#include <QImage>
#include <QRegion>
#include <memory>
#include <mutex>
#include <vector>

#include "kit/kit.h"
#include "kit/picture.h"

namespace kit {

class HostView;

enum class Kind { PictureBox, TextButton, Label, PictureButton, Edit };

// A picture as handed over (the whole file) and what the control's box shows of it, decoded
// once (see fit_picture).
struct Picture {
  Bytes bytes;   // the last picture handed over
  QImage image;  // null when empty or undecodable: draws nothing
  std::optional<QPoint> at;  // as in ShownPicture
  uint64_t request = 0;  // counts the pictures handed over: a decode of an older one is dropped

  ShownPicture shown() const { return {image, at}; }
  void keep(ShownPicture s) { image = std::move(s.image), at = s.at; }
};

struct HostCore;

class ControlImpl {
 public:
  ControlImpl(Kind kind, std::shared_ptr<HostCore> host, int id)
      : kind(kind), id(id), host(std::move(host)) {}
  const Kind kind;
  const int id;
  const std::shared_ptr<HostCore> host;
  // Held while one of the control's pictures is decoded: one decode per control at a time.
  std::mutex decode_mutex;

  // Guarded by host->mutex.
  bool alive = true;
  Rect rect;
  bool visible = true;
  bool enabled = true;
  Text text;
  Argb text_colour = 0xD2000000;
  Font font;
  TextEffect text_effect = TextEffect::kNone;
  std::optional<Argb> effect_colour;
  std::optional<int> corner_radius;
  Alignment alignment = Alignment::kLeft;
  bool wrapping = false;
  BorderStyle border_style = BorderStyle::kNone;
  std::optional<Argb> background;
  Picture picture;
  DrawMode draw_mode = DrawMode::kStretched;
  bool animate = false;  // read back only: the kit draws a GIF's first frame
  Picture normal, hover, pressed;  // picture button
  int picture_mode = 1;
  EditOptions edit;  // edit box: its settings
  Text edit_text;    // edit box: the editor's current text, kept on every change
};

int type_code(Kind kind);

// One attachment of a host to one window.
struct HostCore {
  std::mutex mutex;
  int window = 0;
  HostSettings settings;  // fixed after Attach
  QImage background;      // decoded background picture
  QColor background_fill; // the background colour, or the picture's average
  bool background_dark = true;
  // Guarded by mutex.
  bool attached = true;
  std::vector<std::shared_ptr<ControlImpl>> controls;  // stacking order, bottom first
  Animation close_animation = Animation::kNone;
  Animation show_kind = Animation::kNone;  // the last ShowAnimated, for read-back
  int show_duration_ms = 0;
  Callback click = nullptr;
  Callback hover = nullptr;
  // What the queued repaint draws: the areas asked for since, or the whole window.
  bool repaint_queued = false;
  bool repaint_whole = false;
  QRegion repaint_area;

  HostView* view = nullptr;  // window thread only
};

// The attachment on a window handle, or null.
std::shared_ptr<HostCore> find_core(int window);
void register_core(const std::shared_ptr<HostCore>& core);
void unregister_core(int window);

int next_identity();

// Asks the window's thread to repaint the host's window, or only `area` of it; returns at
// once, from any thread (not under the host's lock). What is asked for before the window's
// thread gets to it is drawn in one repaint.
void request_repaint(const std::shared_ptr<HostCore>& core);
void request_repaint(const std::shared_ptr<HostCore>& core, const QRect& area);

// Removes a control from its host (any thread; takes the host's lock).
void detach_control(const std::shared_ptr<ControlImpl>& control);

// The kit's default face (set by InitKit).
QString default_face();
QFont make_font(const Font& font);

}  // namespace kit
