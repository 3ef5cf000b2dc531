// The detail window at odd moments: close requests before its load has disabled it.

#include <gtest/gtest.h>

#include "tests/support/test_detail_support.h"

namespace {

using namespace detail_test;

TEST(DetailOddMoments, ACloseBeforeTheLoadHasBegunWaitsForTheLoad) {
  program_store();
  serve_page("/detail/early-close.html", Page{}, 300);
  struct Case {
    const char* what;
    int during_animation_ms;  // a close request this long into the opening, -1 for none
    bool right_after_opening;  // a close request as soon as the created event has returned
  } cases[] = {
      {"during the show animation", 60, false},
      {"the moment the window is up", -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    next_opening_body = [&] {
      if (c.right_after_opening) rt::request_close(detail_window);
      test_support::wait_until([] { return !rt::is_loaded(detail_window) || load_done(); }, 10000);
      rt::request_close(detail_window);
    };
    if (c.during_animation_ms >= 0)
      QTimer::singleShot(c.during_animation_ms, [] { rt::request_close(detail_window); });
    selected_theme_url = store_base_url + "/detail/early-close.html";
    rt::load_window(detail_window, true);
    // The window must not have closed under its running load.
    EXPECT_EQ(rt::running_thread_count(), 0);
    selected_theme_url.clear();
    test_support::wait_until([] { return rt::running_thread_count() == 0; }, 10000);
  }
}

}  // namespace
