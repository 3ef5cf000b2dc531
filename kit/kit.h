#pragma once
// The control kit: one host per window draws the whole window (background picture, title bar,
// controls) and reports clicks and hovers on its controls to the window's routines.
//
// Each operation takes its arguments in the kit's fixed order; the option records below list
// them in that order with the kit's defaults, so an argument left out (not named in a
// designated initializer) takes the default. Every setter and create may be called from any
// thread: the value is stored in the control under its host's lock and the host repaints on
// the window's thread. EditText(text) is the exception: it is carried out on the window's
// thread and waits for it.
//
// Colours are 0xAARRGGBB. Fonts: sizes in pixels, style 1 bold, 0 regular; an empty face is
// the kit's default face (宋体 where installed, else the system's face), 12 pixels.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/text.h"

namespace kit {

using rt::Bytes;
using rt::Text;
using Argb = uint32_t;

// 0xAARRGGBB from a Windows COLORREF (0x00BBGGRR) and an alpha.
constexpr Argb ToArgb(uint32_t colorref, uint32_t alpha = 255) {
  return (alpha & 0xFFu) << 24 | (colorref & 0xFFu) << 16 | (colorref & 0xFF00u) |
         (colorref >> 16 & 0xFFu);
}

// Prepares the kit (default font, the edit boxes' shared context menu); once, before any host.
void InitKit();

// Type codes passed to the click and hover routines.
enum TypeCode : int {
  kNone = 0,
  kTitleBarButton = 1,
  kTextButton = 2,
  kLabelType = 3,
  kPictureBoxType = 4,
  kPictureButtonType = 6,
  kEditType = 9,
};

// (host window, control identity, wParam, lParam, type code)
using Callback = void (*)(int host_window, int control_id, int wparam, int lparam, int type_code);

// Title-bar flags.
enum TitleFlags : int {
  kTitleIcon = 1,
  kTitleText = 2,
  kTitleClose = 4,
  kTitleMaximise = 8,
  kTitleMinimise = 0x10,
  kTitleExtraButton = 0x40,
};

struct Margins {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// How a picture box draws its picture (a mode the kit does not know stretches).
enum class DrawMode : int {
  kTopLeft = 0,    // natural size from the box's top-left, cut at its edges (as kNatural)
  kStretched = 1,  // stretched to the box
  kCentred = 2,    // natural size, centred in the box, cut at its edges
  kNatural = 3,    // natural size from the box's top-left, cut at its edges
};

enum class BorderStyle : int {
  kNone = 0,
  kFrame = 3,  // a one-pixel frame 0xFF646464 on the rectangle's edge pixels
};

enum class TextEffect : int {
  kNone = 0,
  kGlow = 3,  // a soft glow (the text's shape blurred, in the effect colour) under the text
};

enum class Alignment : int { kLeft = 0, kCentred = 1, kRight = 2 };

// Where ZOrder puts a control in its host's stacking order.
enum class ZPosition : int {
  kTop = 1,     // drawn last, hit first
  kBottom = 2,  // drawn first, hit last
};

// The host's show and close animations. Showing, any kind but kNone plays kZoom's; closing, a
// kind the kit does not know plays none.
enum class Animation : int {
  kNone = 0,
  kSwell = 2,  // closing: grows toward 1.5 times its size while fading out
  kZoom = 7,   // showing: grows from a tenth of its size while fading in; closing: shrinks
               // toward a tenth while fading out
};

struct HostSettings {
  int window = 0;
  Bytes background_picture;
  std::optional<Argb> background_colour;  // left out: the picture's average colour
  int title_flags = kTitleIcon | kTitleText | kTitleClose;
  int opacity = 255;
  int background_mode = 1;  // 1 stretched
  int corner_roundness = 0;
  bool animated_states = false;  // buttons fade between their looks (else they switch)
  bool resizable = false;
  bool drag_anywhere = true;     // a press on the background drags the window
  bool blur_behind = false;
  Margins nine_grid = {};
  int owner = 0;
};

// The host's animations as last set: ShowAnimated's kind and duration (0 before any call) and
// the close animation's kind.
struct HostAnimations {
  Animation show_kind = Animation::kNone;
  int show_duration_ms = 0;
  Animation close_kind = Animation::kNone;
};

class HostImpl;
class ControlImpl;

class ExHost {
 public:
  ExHost();
  ~ExHost();
  ExHost(const ExHost&) = delete;
  ExHost& operator=(const ExHost&) = delete;

  // Takes over the window; false when the handle is not a window or already has a host.
  // A host attached again after its earlier window closed shows only controls created since.
  bool Attach(const HostSettings& settings);
  void SetClickHandler(Callback handler);
  void SetHoverHandler(Callback handler);
  // Shows the window with the animation (any kind but kNone plays kZoom's). Returns when ended.
  void ShowAnimated(Animation kind, int duration_ms = 200);
  // The animation played when the window closes (kSwell or kZoom); the host then hides the
  // window before the window's close handling runs.
  void SetCloseAnimation(Animation kind);
  int window() const;  // the attached window's handle, 0 when none

  // Read-back, from any thread: the settings of the current attachment (a default record when
  // none), its animations, and its controls' identities in stacking order, bottom first.
  HostSettings Settings() const;
  HostAnimations Animations() const;
  std::vector<int> StackingOrder() const;

  HostImpl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<HostImpl> impl_;
};

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

class ExControl {
 public:
  ExControl();
  virtual ~ExControl();
  ExControl(const ExControl&) = delete;
  ExControl& operator=(const ExControl&) = delete;

  // The identity the host passes to the routines for this control; 0 while not created.
  int Identity() const;
  // Draws the control's window: at once on the window's thread, else on its next turn.
  void Redraw();
  void ZOrder(ZPosition position, bool redraw = true);
  Rect rect() const;
  bool created() const;
  // Destroys the control's current instance (the kit does this when its window closes).
  void Destroy();
  // Shows or hides the control (created visible); a hidden control is not drawn and takes no
  // input. A disabled control is drawn but takes no input.
  void SetVisible(bool visible);
  bool Visible() const;
  void SetEnabled(bool enabled);
  bool Enabled() const;
  // The type code passed to the routines for this control; kNone while not created.
  int TypeCode() const;

  ControlImpl* impl() const;

 protected:
  std::shared_ptr<ControlImpl> current() const;
  std::shared_ptr<ControlImpl> impl_;
};

struct PictureBoxOptions {
  int window = 0;
  Rect rect;
  Bytes picture;
  DrawMode draw_mode = DrawMode::kStretched;
  BorderStyle border_style = BorderStyle::kNone;
  std::optional<Argb> background_colour;  // left out: no fill
  bool animate = false;
  bool visible = true;
};

class ExPictureBox : public ExControl {
 public:
  int CreatePictureBox(const PictureBoxOptions& options);
  // Replaces the picture; empty or undecodable bytes draw nothing.
  void Picture(const Bytes& picture, bool redraw = true);
  Bytes Picture() const;
  // Read-back, from any thread: the box's settings now, as the record its create takes (later
  // changes included); a default record while there is no instance. So for each Options().
  PictureBoxOptions Options() const;
};

struct Font {
  Text face;  // empty: the kit's default face
  int size = 12;
  int style = 0;
};

struct ButtonOptions {
  int window = 0;
  Rect rect;
  Text text;
  Argb text_colour = 0xD2000000;
  Font font = {};
  TextEffect text_effect = TextEffect::kNone;
  std::optional<Argb> effect_colour;  // left out: 0x55FFFFFF for dark text, 0x4B000000 for light
  std::optional<int> corner_radius;   // left out: the host's corner roundness
  bool visible = true;
};

class ExButton : public ExControl {
 public:
  // A text button.
  int CreateButton(const ButtonOptions& options);
  void ButtonText(const Text& text);
  Text ButtonText() const;
  void ButtonEffectColour(Argb colour);
  Argb ButtonEffectColour() const;
  void ButtonFontStyle(int style);
  int ButtonFontStyle() const;
  Argb ButtonTextColour() const;
  ButtonOptions Options() const;
};

// A picture button's mode and state pictures, each as handed over (the whole file).
struct PictureButtonPictures {
  int picture_mode = 1;
  Bytes normal, hover, pressed;
};

class ExPictureButton : public ExControl {
 public:
  // A button drawn only with its three state pictures: created with only its rectangle.
  int CreateButton(int window, int left, int top, int width, int height);
  void PictureMode(int mode);
  void NormalPicture(const Bytes& picture);
  void HoverPicture(const Bytes& picture);
  void PressedPicture(const Bytes& picture);
  // Read-back of what the four calls above left.
  PictureButtonPictures Pictures() const;
};

struct LabelOptions {
  int window = 0;
  Rect rect;
  Text text;
  Argb text_colour = 0xD2000000;
  Font font = {};
  TextEffect text_effect = TextEffect::kNone;
  std::optional<Argb> effect_colour;
  Alignment alignment = Alignment::kLeft;
  bool wrapping = false;  // breaks into lines at the label's width
  BorderStyle border_style = BorderStyle::kNone;
  bool visible = true;
};

class ExLabel : public ExControl {
 public:
  int CreateLabel(const LabelOptions& options);
  // Replaces the text; gives the text it had before.
  Text LabelText(const Text& text);
  Text LabelText() const;
  LabelOptions Options() const;
};

struct EditOptions {
  int window = 0;
  Rect rect;
  Text text;
  Argb text_colour = 0xE6000000;
  Font font = {};
  Argb background_colour = 0xA0FFFFFF;
  bool multi_line = false;
  int input_mode = 0;  // 0 plain text
  Text mask_char;
  std::optional<int> scroll_bars;  // left out: none for one line, vertical for multi-line
  BorderStyle border_style = BorderStyle::kNone;
  bool visible = true;
};

class 编辑框_Ex : public ExControl {
 public:
  int CreateEdit(const EditOptions& options);
  // Replaces the whole text; carried out on the window's thread, waiting for it.
  void EditText(const Text& text);
  // The whole current text, including what the user typed.
  Text EditText() const;
  // The text in the record is the current one, as EditText() gives it.
  EditOptions Options() const;
};
using EditBox = 编辑框_Ex;

}  // namespace kit
