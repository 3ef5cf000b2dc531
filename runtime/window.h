#pragma once
// Form windows and the window system: forms described as data, loading them, their settings,
// the message loop, the clipboard and message boxes.
//
// A FormWindow is the form's definition (the window record and its standard controls). Loading
// it creates a fresh window instance from that definition; the settings below act on the
// instance that is loaded now. Every setter may be called from any thread: off the window's
// thread it is carried out on the window's thread and the caller waits, so steps keep their
// order. Getters may be called from any thread.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.h"

namespace rt {

enum class ControlKind { PictureBox, Button, PictureButton, Label, Edit, Table };

struct FormControl {
  std::string name;  // as the form names it (UTF-8 source text), e.g. "按钮_下一页"
  ControlKind kind;
  int left, top, width, height;
  Text text;  // form text, a system text
  bool visible = true;
};

struct FormWindow {
  int left, top, width, height;
  Text title;  // system text
  std::vector<FormControl> controls;
  void (*on_created)() = nullptr;  // the created event, run on the window's thread
  void (*on_closing)() = nullptr;  // run after the host has hidden the closing window
  int instance = 0;                // runtime's handle of the loaded instance (0: none)
};

// The process. `init_runtime` makes the application object (once, before any window);
// `end_process` lets running worker threads end (aborting their fetches), runs the
// registered tear-down and ends the process.
void init_runtime(int& argc, char** argv);
void register_teardown(void (*teardown)());
[[noreturn]] void end_process(int exit_code = 0);

// Creates the start window from its form (hidden), runs its created event on this thread.
void load_start_window(FormWindow& window);
// Dispatches events until the start window has closed; gives the exit code.
int run_message_loop();
// Creates a window from its form, runs its created event, and (modal) handles events until it
// has closed; returns when it has closed. While a modal window is open other windows take no
// input.
void load_window(FormWindow& window, bool modal);
// Asks the window to close, as its title-bar close button does (refused while disabled).
void request_close(FormWindow& window);
// Handles pending window events and returns; on a thread other than the window's returns at once.
void process_events();

// Waiting on the window's thread without leaving the windows undrawn. While a DrawingWait
// exists there, each keep_drawing() draws the windows, runs due timers and carries out work
// handed to the window's thread, but no window takes input: clicks, keys, hovers and close
// requests made meanwhile are delivered, in the order they were made, once the last
// DrawingWait has ended (queued behind the code that waited, never inside it). So only timers
// and handed work run inside the wait: they must not need what the waiting code holds. On any
// other thread a DrawingWait does nothing.
class DrawingWait {
 public:
  DrawingWait();
  ~DrawingWait();
  DrawingWait(const DrawingWait&) = delete;
  DrawingWait& operator=(const DrawingWait&) = delete;
  // Handles what is pending and, for up to `wait_ms`, what arrives meanwhile (off the window's
  // thread it only sleeps `wait_ms`). Call it at least every few milliseconds while waiting.
  void keep_drawing(int wait_ms = 0);
};
// Waits until `done()` gives true, asking it on this thread every few milliseconds, with the
// windows drawn as a DrawingWait keeps them.
void wait_drawing(const std::function<bool()>& done);

// The loaded window's system handle as an integer (0 when not loaded); the kit's Attach and
// every create take it.
int get_window_handle(const FormWindow& window);
bool is_loaded(const FormWindow& window);

// Window settings of the loaded instance.
bool window_visible(const FormWindow& window);
void set_window_visible(FormWindow& window, bool visible);
int window_left(const FormWindow& window);
int window_top(const FormWindow& window);
int window_width(const FormWindow& window);
int window_height(const FormWindow& window);
void set_window_left(FormWindow& window, int left);
void set_window_top(FormWindow& window, int top);
void set_window_width(FormWindow& window, int width);
void set_window_height(FormWindow& window, int height);
// A disabled window takes no mouse or keyboard input and refuses every close request.
bool window_disabled(const FormWindow& window);
void set_window_disabled(FormWindow& window, bool disabled);
// The title shown in the kit's title bar and by the window manager.
Text window_title(const FormWindow& window);
void set_window_title(FormWindow& window, const Text& title);

// Standard controls of the loaded instance, by name. A hidden control keeps its rectangle.
// Unknown names read as 0 / false and are ignored when written.
int control_left(const FormWindow& window, std::string_view name);
int control_top(const FormWindow& window, std::string_view name);
int control_width(const FormWindow& window, std::string_view name);
int control_height(const FormWindow& window, std::string_view name);
bool control_visible(const FormWindow& window, std::string_view name);
void set_control_visible(FormWindow& window, std::string_view name, bool visible);

// Replaces the clipboard's text (a system text); callable from any thread.
void set_clipboard_text(const Text& text);
Text clipboard_text();

// A modal message box; style 0x40 is the information icon with one OK button. Returns when
// the user has closed it.
inline constexpr int kMessageBoxInformation = 0x40;
void message_box(const Text& text, int style, const Text& title);

// The picture (a whole image file) that the windows show as their icon, in their title bars and
// to the window manager; call on the window's thread before the windows are loaded.
void set_program_icon(const Bytes& image_file);

// True on the thread that runs the windows.
bool on_window_thread();

}  // namespace rt
