#pragma once
// The host object behind ExHost: attaches to one window at a time.

#include <memory>
#include <mutex>

#include "kit/control_impl.h"
#include "kit/host_view.h"

namespace kit {

class HostImpl {
 public:
  ~HostImpl();
  bool attach(const HostSettings& settings);  // window thread
  void set_click(Callback handler);
  void set_hover(Callback handler);
  void set_close_animation(Animation kind);
  void show_animated(Animation kind, int duration_ms);  // window thread
  int window() const;
  std::shared_ptr<HostCore> core() const;

 private:
  void detach();  // window thread
  void set_handler(Callback HostImpl::*mine, Callback HostCore::*current, Callback handler);

  mutable std::mutex mutex_;
  std::shared_ptr<HostCore> core_;
  std::unique_ptr<HostView> view_;  // window thread only
  Callback click_ = nullptr;
  Callback hover_ = nullptr;
};

}  // namespace kit
