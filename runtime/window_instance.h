#pragma once
// A loaded form window as the window runtime's own files see it: its record in the registry
// (runtime/window.cpp) and its top-level widget (runtime/window_form.cpp).

#include <QWidget>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/text.h"
#include "runtime/window.h"
#include "runtime/window_native.h"

class QEventLoop;

namespace rt {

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
  // Cached copies, under window_registry_mutex().
  int left = 0, top = 0, width = 0, height = 0;
  bool visible = false, disabled = false;
  Text title;
  std::vector<ControlCopy> controls;
};

// Guards the registry and every instance's cached copies (any thread).
std::mutex& window_registry_mutex();
// The loaded instance with this handle, or of this form; nullptr when none (any thread).
std::shared_ptr<Instance> find_handle(int handle);
std::shared_ptr<Instance> find_form(const FormWindow& form);
// Takes a closed instance out of the registry and deletes its widget; ends its modal loop,
// or the message loop when it was the start window (window thread only).
void destroy_instance(const std::shared_ptr<Instance>& inst);

// One frameless, translucent top-level widget per loaded instance (window thread only): it
// lets the delegate paint and see input first, takes no input while disabled, keeps the
// cached position in step and turns close requests into begin_close.
class FormWidget : public QWidget {
 public:
  explicit FormWidget(int handle);
  WindowDelegate* delegate = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  int handle_;
};

// Starts closing the window as its title-bar close button does: the close animation, hiding,
// the closing event, then destroy_instance. Refused while the window is disabled or already
// closing (window thread only).
void begin_close(int handle);

}  // namespace rt
