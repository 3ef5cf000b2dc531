// The window's thread waiting in the start window (for a sheet's thumbnails, for the sheet
// lock): the window goes on drawing and running timers and handed work, and a click made
// meanwhile runs its routine only after the wait, in order.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/catalogue_support.h"

using namespace catalogue_test;

namespace {

// Each run of the click routine: which control, whether it started inside another run, and
// what `shown` said when it started and when it ended.
struct RoutineRun {
  int control;
  bool nested;
  bool shown_at_start, shown_at_end = false;
};

// Puts itself between the host and the click routine for as long as it lives.
class RoutineLog {
 public:
  explicit RoutineLog(std::function<bool()> shown) : shown_(std::move(shown)) {
    current_ = this;
    catalogue_host->SetClickHandler(record);
  }
  ~RoutineLog() {
    catalogue_host->SetClickHandler(catalogue_click_adapter);
    current_ = nullptr;
  }
  std::vector<RoutineRun> runs;

 private:
  static void record(int window, int control, int wparam, int lparam, int type) {
    RoutineLog& log = *current_;
    const size_t index = log.runs.size();
    log.runs.push_back({control, log.depth_ > 0, log.shown_()});
    ++log.depth_;
    catalogue_click_adapter(window, control, wparam, lparam, type);
    --log.depth_;
    log.runs[index].shown_at_end = log.shown_();
  }

  static inline RoutineLog* current_ = nullptr;
  std::function<bool()> shown_;
  int depth_ = 0;
};

// Runs beside a click whose routine makes the window's thread wait for a held thumbnail. A
// 50 ms timer on the window's thread counts its ticks; on the first a worker changes a label
// (which the window must draw); once that is drawn the timer clicks `late_target`, and three
// ticks later it lets the store answer. A watchdog lets the store answer after 10 s in any
// case, so that a frozen window fails the test instead of hanging it.
class WaitProbe {
 public:
  WaitProbe(store_test::StoreFixture& store, const kit::ExControl& late_target,
            const RoutineLog& log)
      : store_(store),
        label_text_(page_label->LabelText()),
        spy_(rt::window_widget(catalogue_hwnd), [this] {
          if (page_label->LabelText() == kMarker) drawn = true;
        }) {
    timer_.setInterval(50);
    QObject::connect(&timer_, &QTimer::timeout, [this, &late_target, &log] {
      ++ticks;
      if (ticks == 1) worker_ = std::thread([] { page_label->LabelText(kMarker); });
      if (drawn && !late_clicked) {
        click(late_target);
        late_clicked = true;
        late_tick_ = ticks;
        runs_after_late_click = log.runs.size();
      } else if (late_clicked && ticks >= late_tick_ + 3) {
        release();
      }
    });
    watchdog_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      timed_out = !released_cv_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
      lock.unlock();
      store_.release_held();
    });
    timer_.start();
  }

  ~WaitProbe() {
    release();
    watchdog_.join();
    if (worker_.joinable()) worker_.join();
    page_label->LabelText(label_text_);
  }

  int ticks = 0;
  bool drawn = false, late_clicked = false;
  size_t runs_after_late_click = 0;
  std::atomic<bool> timed_out{false};

 private:
  void release() {
    timer_.stop();
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    released_cv_.notify_all();
  }

  static inline const rt::Text kMarker = rt::from_utf8("绘制中");
  store_test::StoreFixture& store_;
  const rt::Text label_text_;
  test_support::PaintSpy spy_;
  QTimer timer_;
  std::thread worker_, watchdog_;
  int late_tick_ = 0;
  std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
};

class CatalogueWaits : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { program_store(); }
  void SetUp() override {
    store().clear_routes();
    store().clear_log();
  }
  void TearDown() override {
    store().release_held();
    wait_for_loads();
  }
  static store_test::StoreFixture& store() { return program_store(); }

  // Serves ten themes at `target`, theme n with thumbnail n; `held` is held back.
  static void serve_listing(const std::string& target, int held = 0, int page_delay_ms = 0) {
    std::vector<Card> cards;
    for (int n = 1; n <= 10; ++n) {
      const std::string path = "/thumb/" + std::to_string(n) + ".png";
      cards.push_back({"/theme/" + std::to_string(n), "主题" + std::to_string(n),
                       store().base_url() + path, "1"});
      store().route(path,
                    {.body = thumbnail_png(n), .content_type = "image/png", .held = n == held});
    }
    store().route(target, {.body = listing_page(cards), .delay_ms = page_delay_ms});
  }

  // Cards 1 to 5 show the thumbnails of rows first_row to first_row + 4.
  static bool sheet_shows(int first_row) {
    for (int card = 1; card <= 5; ++card)
      if (card_pictures[card]->Picture() != thumbnail_png(first_row + card)) return false;
    return true;
  }

  static bool requested(const std::string& target) {
    for (const auto& t : store().targets())
      if (t == target) return true;
    return false;
  }
};

// A sheet button reads the sheet's thumbnails on the window's thread.
TEST_F(CatalogueWaits, ASheetButtonWaitingForThumbnailsDrawsAndRunsALaterClickAfterIt) {
  serve_listing("/compound?page=1&sort=Hot", 7);
  click(*popular_listing_button);
  ASSERT_TRUE(wait_for_loads());
  ASSERT_TRUE(sheet_shows(0));

  RoutineLog log([] { return sheet_shows(5); });
  {
    WaitProbe probe(store(), *next_sheet_button, log);
    click(*next_sheet_button);  // sheet 2 waits for thumbnail 7 (card 2)
    EXPECT_FALSE(probe.timed_out) << "the window's thread stood still while it waited";
    EXPECT_GE(probe.ticks, 4);
    EXPECT_TRUE(probe.drawn);
    EXPECT_TRUE(probe.late_clicked);
    EXPECT_EQ(probe.runs_after_late_click, 1u);  // the late click ran nothing at once
  }
  ASSERT_TRUE(test_support::wait_until([&] { return log.runs.size() == 2; }));
  EXPECT_TRUE(log.runs[0].shown_at_end);
  EXPECT_EQ(log.runs[1].control, next_sheet_button->Identity());
  EXPECT_FALSE(log.runs[1].nested);
  EXPECT_TRUE(log.runs[1].shown_at_start);
  EXPECT_EQ(current_sheet, 3);
  EXPECT_EQ(sheet_label->LabelText(), sheet_counter(3));
}

// A listing button waits on the window's thread for the sheet lock, which a listing worker
// holds while it reads its first sheet's thumbnails.
TEST_F(CatalogueWaits, AListingButtonWaitingForTheSheetLockDrawsAndRunsALaterClickAfterIt) {
  serve_listing("/compound?page=1&sort=Hot", 2);
  click(*popular_listing_button);
  ASSERT_TRUE(test_support::wait_until([] { return requested("/thumb/2.png"); }));
  serve_listing("/compound?page=1&sort=New", 0, 300);

  RoutineLog log([] { return sheet_shows(0); });
  {
    WaitProbe probe(store(), *next_sheet_button, log);
    click(*newest_listing_button);
    EXPECT_FALSE(probe.timed_out) << "the window's thread stood still while it waited";
    EXPECT_GE(probe.ticks, 4);
    EXPECT_TRUE(probe.drawn);
    EXPECT_TRUE(probe.late_clicked);
    EXPECT_EQ(probe.runs_after_late_click, 1u);
  }
  ASSERT_TRUE(test_support::wait_until([&] { return log.runs.size() == 2; }));
  ASSERT_TRUE(wait_for_loads());
  EXPECT_EQ(log.runs[0].control, newest_listing_button->Identity());
  EXPECT_TRUE(log.runs[0].shown_at_end);  // it went on once the worker's sheet was shown
  EXPECT_EQ(log.runs[1].control, next_sheet_button->Identity());
  EXPECT_FALSE(log.runs[1].nested);
  // The newest listing's load then shows the sheet the counter names.
  EXPECT_EQ(current_sheet, 2);
  EXPECT_TRUE(sheet_shows(5));
  EXPECT_EQ(listing_targets(store()),
            (std::vector<std::string>{"/compound?page=1&sort=Hot", "/compound?page=1&sort=New"}));
}

}  // namespace
