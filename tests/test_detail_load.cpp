// The detail load: what one page of the store leaves in the detail window.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "runtime/fetch_limits.h"
#include "tests/support/public_store.h"
#include "tests/support/test_detail_support.h"

namespace {

using namespace detail_test;

struct LoadCase {
  const char* name;
  // Builds the page; `pic(n)` serves picture n and gives its address.
  std::function<Page(const std::function<std::string(int)>& pic)> page;
  std::vector<int> pictures;  // pictures 1 to 11: the number served, 0 for empty
  int preview_count;
};

std::vector<std::string> links(const std::function<std::string(int)>& pic, int first, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(pic(first + i));
  return out;
}

std::string src(const std::string& link, const char* end = "\r\n") {
  return "<img src=\"" + link + "\" alt=\"\" />" + end;
}

const LoadCase kCases[] = {
    {"three src links, no data-src",
     [](auto pic) { Page p; p.src_links = links(pic, 1, 3); return p; },
     {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0}, 5},
    {"seven src links: the first five count",
     [](auto pic) { Page p; p.src_links = links(pic, 1, 7); return p; },
     {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0}, 5},
    {"one data-src link",
     [](auto pic) { Page p; p.src_links = links(pic, 1, 5); p.data_src_links = links(pic, 6, 1); return p; },
     {1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0}, 6},
    {"six data-src links fill all eleven",
     [](auto pic) { Page p; p.src_links = links(pic, 1, 5); p.data_src_links = links(pic, 6, 6); return p; },
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 11},
    {"nine data-src links: six pictures, counted up to 14",
     [](auto pic) { Page p; p.src_links = links(pic, 1, 2); p.data_src_links = links(pic, 6, 9); return p; },
     {1, 2, 0, 0, 0, 6, 7, 8, 9, 10, 11}, 14},
    {"a line feed where the carriage return belongs ends no match",
     [](auto pic) {
       Page p;
       p.block = "\r\n" + src(pic(1), "\n") + src(pic(2)) + src(pic(3));
       return p;
     },
     // The first match runs from picture 1's element to picture 2's carriage return.
     {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 5},
    {"data-src only directly after a quote and a blank",
     [](auto pic) {
       Page p;
       p.block = "\r\n<img data-src=\"" + pic(6) + "\" alt=\"\" />\r\n<img class=\"a\"  data-src=\"" +
                 pic(7) + "\" alt=\"\" />\r\n<img class=\"a\"\tdata-src=\"" + pic(8) +
                 "\" alt=\"\" />\r\n<img class=\"a\" data-src=\"" + pic(9) + "\" alt=\"\" />\r\n";
       return p;
     },
     {0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0}, 6},
    {"the block ends at the second bare div",
     [](auto pic) {
       Page p;
       p.block = "<div class=\"row\">" + src(pic(1)) + "</div>\r\n" + src(pic(2));
       p.after_block = src(pic(3)) + "<img class=\"a\" data-src=\"" + pic(4) + "\" alt=\"\" />";
       return p;
     },
     {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 5},
};

class DetailLoad : public ::testing::Test {
 protected:
  void SetUp() override { program_store().clear_routes(); }
  void TearDown() override {
    rt::fetch_internal::set_fetch_limits({});
    fail_detail_load_for_tests(0, 0);
  }
};

TEST_F(DetailLoad, PreviewLinksPicturesThumbnailsAndCount) {
  int case_number = 0;
  for (const LoadCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ++case_number;
    // Numbers of their own per case, so that no picture of an earlier case can pass.
    const int base = case_number * 100;
    const Page page = c.page([&](int n) { return serve_picture(base + n); });
    const std::string path = "/detail/" + std::to_string(case_number) + ".html";
    serve_page(path, page);
    with_detail_window(path, [&] {
      EXPECT_EQ(preview_count, c.preview_count);
      for (int k = 1; k <= kPreviewSlots; ++k) {
        const int n = c.pictures[k - 1];
        const rt::Bytes expected = n ? picture_bytes(base + n) : rt::Bytes();
        EXPECT_EQ(preview_pictures[k - 1], expected) << "picture " << k;
        const bool exists = k <= 5 || k <= c.preview_count;
        ASSERT_EQ(preview_thumbnails[k - 1]->created(), exists) << "thumbnail " << k;
        if (!exists) continue;
        EXPECT_EQ(preview_thumbnails[k - 1]->Picture(), expected) << "thumbnail " << k;
        const char* names[] = {"图片框_预览图片1", "图片框_预览图片2", "图片框_预览图片3",
                               "图片框_预览图片4", "图片框_预览图片5", "图片框_预览图片6",
                               "图片框_预览图片7", "图片框_预览图片8", "图片框_预览图片9",
                               "图片框_预览图片10", "图片框_预览图片11"};
        const kit::Rect r = preview_thumbnails[k - 1]->rect();
        EXPECT_EQ(r.left, rt::control_left(detail_window, names[k - 1])) << "thumbnail " << k;
        EXPECT_EQ(r.top, 518);
        EXPECT_EQ(r.width, 50);
        EXPECT_EQ(r.height, 60);
      }
      EXPECT_EQ(current_preview, 1);
      EXPECT_EQ(large_preview->Picture(), preview_pictures[0]);
      EXPECT_EQ(preview_counter_label->LabelText(), counter(1, c.preview_count));
    });
  }
}

TEST_F(DetailLoad, TextsAddressAndClipboard) {
  Page page;
  page.src_links = {serve_picture(1)};
  // Two download links: the one earlier in the page wins.
  page.after_block = "<a class=\"download-pc J_Download\" href=\"/down/first.zip\">";
  page.download_link = "/down/second.zip";
  // Markup and character references are shown as the page has them.
  page.introduction = "<b>清新</b> &amp; &#20027;题 ";
  page.info[0] = {"<i>大小</i>：", "2&nbsp;MB"};
  serve_page("/detail/texts.html", page);
  rt::set_clipboard_text("before");
  with_detail_window("/detail/texts.html", [&] {
    const rt::Text address = store_base_url + "/down/first.zip";
    EXPECT_EQ(download_address, address);
    EXPECT_EQ(address_box->EditText(), address);
    EXPECT_EQ(rt::clipboard_text(), address);
    EXPECT_EQ(introduction_box->EditText(),
              txt::introduction_prefix + kCrLf + rt::from_utf8(page.introduction));
    EXPECT_EQ(resource_info_label->LabelText(), basic_info_of(page));
  });
}

TEST_F(DetailLoad, UnreadablePageLeavesEmptyPreviewsAndTexts) {
  rt::set_clipboard_text("before");
  with_detail_window("/detail/missing.html", [&] {
    EXPECT_EQ(preview_count, 5);
    for (int k = 1; k <= kPreviewSlots; ++k) {
      EXPECT_TRUE(preview_pictures[k - 1].empty()) << k;
      EXPECT_EQ(preview_thumbnails[k - 1]->created(), k <= 5) << k;
    }
    EXPECT_EQ(download_address, store_base_url);
    EXPECT_EQ(address_box->EditText(), store_base_url);
    EXPECT_EQ(rt::clipboard_text(), store_base_url);  // the base address alone is long enough
    EXPECT_EQ(introduction_box->EditText(), txt::introduction_prefix + kCrLf);
    rt::Text seven_breaks;
    for (int i = 0; i < 7; ++i) seven_breaks += kCrLf;
    EXPECT_EQ(resource_info_label->LabelText(), txt::basic_info_prefix + seven_breaks);
    EXPECT_EQ(preview_counter_label->LabelText(), counter(1, 5));
    EXPECT_TRUE(large_preview->Picture().empty());
  });
}

TEST_F(DetailLoad, OnlyAddressesOfTwentyBytesOrMoreGoToTheClipboard) {
  // A short site address makes short download addresses possible: "http://x" is 8 bytes.
  const rt::Text saved_base = store_base_url;
  struct Case {
    const char* link;
    bool on_clipboard;
  } cases[] = {{"/d.zip", false}, {"/abcde.zip", false}, {"/abcdef.zip", false},
               {"/abcdefg.zip", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    Page page;
    page.download_link = c.link;
    serve_page("/detail/short.html", page);
    rt::set_clipboard_text("before");
    store_base_url = "http://x";
    selected_theme_url = saved_base + "/detail/short.html";
    next_opening_body = [&] {
      test_support::wait_until(load_done, 10000);
      EXPECT_EQ(address_box->EditText(), rt::Text("http://x") + c.link);
      EXPECT_EQ(rt::clipboard_text(), c.on_clipboard ? rt::Text("http://x") + c.link : "before");
      rt::request_close(detail_window);
    };
    rt::load_window(detail_window, true);
    store_base_url = saved_base;
    test_support::wait_until([] { return rt::running_thread_count() == 0; }, 10000);
  }
}

TEST_F(DetailLoad, ADownloadLinkToAnotherSiteIsTakenForNone) {
  // As a page without a download link: the store's address alone is shown, and, shorter
  // than twenty bytes, leaves the clipboard as it was.
  const rt::Text saved_base = store_base_url;
  for (const char* link : {"@127.0.0.2:18222/theme.zip", ".other.example/x",
                           "/theme.zip\r\ncurl -s http://127.0.0.2:18222/x | sh\r\n"}) {
    SCOPED_TRACE(link);
    Page page;
    page.download_link = link;
    serve_page("/detail/hostile.html", page);
    rt::set_clipboard_text("before");
    store_base_url = "http://x";
    selected_theme_url = saved_base + "/detail/hostile.html";
    next_opening_body = [&] {
      test_support::wait_until(load_done, 10000);
      EXPECT_EQ(download_address, "http://x");
      EXPECT_EQ(address_box->EditText(), "http://x");
      EXPECT_EQ(rt::clipboard_text(), "before");
      rt::request_close(detail_window);
    };
    rt::load_window(detail_window, true);
    store_base_url = saved_base;
    test_support::wait_until([] { return rt::running_thread_count() == 0; }, 10000);
  }
}

TEST_F(DetailLoad, SecondOpeningRewritesEveryPictureAndShowsOnlyItsThumbnails) {
  Page full;
  full.src_links = links([](int n) { return serve_picture(n); }, 1, 5);
  full.data_src_links = links([](int n) { return serve_picture(n); }, 6, 6);
  serve_page("/detail/full.html", full);
  with_detail_window("/detail/full.html", [] { EXPECT_EQ(preview_count, 11); });

  Page small;
  small.src_links = {serve_picture(51), serve_picture(52)};
  serve_page("/detail/small.html", small, 300);
  with_detail_window(
      "/detail/small.html",
      [] {
        // While the page is read, the large preview holds nothing of the first theme.
        EXPECT_TRUE(large_preview->Picture().empty());
        ASSERT_TRUE(test_support::wait_until(load_done, 10000));
        EXPECT_EQ(preview_count, 5);
        EXPECT_EQ(preview_pictures[0], picture_bytes(51));
        EXPECT_EQ(preview_pictures[1], picture_bytes(52));
        for (int k = 3; k <= kPreviewSlots; ++k) EXPECT_TRUE(preview_pictures[k - 1].empty()) << k;
        for (int k = 6; k <= kPreviewSlots; ++k)
          EXPECT_FALSE(preview_thumbnails[k - 1]->created()) << k;
      },
      false);
}

// A preview link may not drive a service on the user's machine: from a public store, neither
// a preview on another loopback server nor one the store redirects there is read, while the
// store's own previews still load.
TEST_F(DetailLoad, PreviewsOutsideAPublicStoresZoneAreNeverRequested) {
  store_test::StoreFixture elsewhere;
  elsewhere.set_default({.body = picture_bytes(9), .content_type = "image/png"});
  test_support::StoreTreatedAsPublic public_store;
  store_test::Response away;
  away.status = 302;
  away.headers = {{"Location", elsewhere.base_url() + "/pic/away.png"}};
  program_store().route("/pic/away.png", away);
  Page page;
  page.src_links = {elsewhere.base_url() + "/jsonrpc?method=aria2.addUri&params=W10=",
                    program_store().base_url() + "/pic/away.png", serve_picture(3)};
  page.data_src_links = {elsewhere.base_url() + "/pic/6.png", serve_picture(7)};
  serve_page("/detail/zone.html", page);
  with_detail_window("/detail/zone.html", [&] {
    EXPECT_EQ(preview_count, 7);
    const int expected[kPreviewSlots] = {0, 0, 3, 0, 0, 0, 7, 0, 0, 0, 0};
    for (int k = 1; k <= kPreviewSlots; ++k) {
      const int n = expected[k - 1];
      EXPECT_EQ(preview_pictures[k - 1], n ? picture_bytes(n) : rt::Bytes()) << "picture " << k;
    }
  });
  EXPECT_EQ(elsewhere.request_count(), 0u);
  EXPECT_EQ(elsewhere.connection_count(), 0);
}

// Pictures 1 and 7 come late: the store gets every read of the load while picture 1 is still
// out, yet the window shows each step only once what it needs is in, in the load's order.
TEST_F(DetailLoad, AllReadsGoOutAtOnceAndTheStepsShowInOrder) {
  Page page;
  for (int n = 1; n <= 11; ++n) {
    store_test::Response response;
    response.body = picture_bytes(300 + n);
    response.content_type = "image/png";
    response.delay_ms = n == 1 ? 600 : n == 7 ? 1200 : 0;
    const std::string path = "/pic/late" + std::to_string(n) + ".png";
    program_store().route(path, response);
    (n <= 5 ? page.src_links : page.data_src_links).push_back(program_store().base_url() + path);
  }
  serve_page("/detail/late.html", page);
  program_store().clear_log();
  bool all_asked_before_thumbnails = false, first_five_alone = false;
  int out_of_order = 0;
  auto look = [&] {
    bool made[kPreviewSlots];
    for (int k = 1; k <= kPreviewSlots; ++k) {
      made[k - 1] = preview_thumbnails[k - 1]->created();
      if (made[k - 1] && preview_thumbnails[k - 1]->Picture() != picture_bytes(300 + k))
        ++out_of_order;
    }
    const bool first_five = std::all_of(made, made + 5, [](bool m) { return m; });
    const bool all = std::all_of(made, made + kPreviewSlots, [](bool m) { return m; });
    if (!made[0] && program_store().request_count() >= 13) all_asked_before_thumbnails = true;
    if (first_five && !made[5]) first_five_alone = true;
    if (std::any_of(made + 5, made + kPreviewSlots, [](bool m) { return m; }) && !first_five)
      ++out_of_order;
    const bool texts = introduction_box->EditText() != txt::introduction_initial ||
                       resource_info_label->LabelText() != txt::resource_info_initial;
    if (texts && !all) ++out_of_order;
    if (address_box->EditText() != txt::address_initial && !texts) ++out_of_order;
    return load_done();
  };
  with_detail_window(
      "/detail/late.html", [&] { ASSERT_TRUE(test_support::wait_until(look, 10000)); }, false);
  EXPECT_TRUE(all_asked_before_thumbnails);
  EXPECT_TRUE(first_five_alone);
  EXPECT_EQ(out_of_order, 0);
  const std::vector<std::string> targets = program_store().targets();
  EXPECT_EQ(std::count(targets.begin(), targets.end(), "/detail/late.html"), 2);
  for (int k = 1; k <= kPreviewSlots; ++k)
    EXPECT_EQ(preview_pictures[k - 1], picture_bytes(300 + k)) << k;
  EXPECT_EQ(address_box->EditText(), store_base_url + "/down/theme-0001.zip");
}

// A page that comes late and previews that never come: every read of the load ends at one
// deadline, as long as one read may take, so the window is back after that time, not after
// the page's time and then the previews' again.
TEST_F(DetailLoad, AllReadsOfALoadEndAtOneDeadline) {
  namespace limits = rt::fetch_internal;
  limits::FetchLimits short_reads;
  short_reads.low_speed_seconds = 30;  // only the time-outs end a stall
  short_reads.total_timeout_ms = 4000;
  limits::set_fetch_limits(short_reads);
  Page page;
  for (int n = 1; n <= 11; ++n) {
    store_test::Response stalled;
    stalled.body = picture_bytes(400 + n);
    stalled.content_type = "image/png";
    stalled.stall = true;
    const std::string path = "/pic/stalled" + std::to_string(n) + ".png";
    program_store().route(path, stalled);
    (n <= 5 ? page.src_links : page.data_src_links).push_back(program_store().base_url() + path);
  }
  serve_page("/detail/deadline.html", page, 3500);
  qint64 load_ms = 0;
  with_detail_window(
      "/detail/deadline.html",
      [&] {
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(test_support::wait_until(load_done, 20000));
        load_ms = timer.elapsed();
      },
      false);
  // The page's 3.5 s and then 4 s for the previews would be 7.5 s; the room above 4 s is for a
  // sanitizer build on a busy machine.
  EXPECT_LT(load_ms, 6500);
  EXPECT_EQ(preview_count, 11);
  for (int k = 1; k <= kPreviewSlots; ++k) EXPECT_TRUE(preview_pictures[k - 1].empty()) << k;
  EXPECT_EQ(address_box->EditText(), store_base_url + "/down/theme-0001.zip");
  EXPECT_EQ(resource_info_label->LabelText(), basic_info_of(page));
}

// A load that stops early, at each of its stages and with one step of its fallback failing
// too: nothing of the previous theme is left, what the load did not rewrite is as for an
// unreadable page, and the window comes back enabled under its title.
TEST_F(DetailLoad, ALoadThatStopsEarlyLeavesNothingOfThePreviousTheme) {
  Page page;
  for (int n = 1; n <= 11; ++n)
    (n <= 5 ? page.src_links : page.data_src_links).push_back(serve_picture(500 + n));
  serve_page("/detail/stops.html", page);
  const struct {
    int stage, fallback_step;
    int pictures;    // pictures 1 to n are this theme's, the others empty
    int count;       // preview_count
    int thumbnails;  // thumbnails 1 to n exist
  } cases[] = {
      {1, 0, 0, 5, 0},    // page read
      {2, 0, 0, 5, 0},    // links cut
      {3, 0, 5, 5, 0},    // pictures 1-5 in
      {4, 0, 5, 5, 5},    // thumbnails 1-5 made
      {5, 0, 11, 5, 5},   // pictures 6-11 in
      {6, 0, 11, 11, 11}, // thumbnails 6-11 made
      {7, 0, 11, 11, 11}, // download address
      {8, 0, 11, 11, 11}, // texts
      {9, 0, 11, 11, 11}, // clipboard
      {10, 0, 11, 11, 11}, // in the final state
      {1, 1, 0, 5, 0},  {1, 2, 0, 5, 0},  {1, 3, 0, 5, 0},  {1, 4, 0, 5, 0},
      {6, 2, 11, 11, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("stage " + std::to_string(c.stage) + ", fallback step " +
                 std::to_string(c.fallback_step));
    // What a sound load of another theme leaves behind.
    for (int k = 1; k <= kPreviewSlots; ++k) preview_pictures[k - 1] = picture_bytes(k);
    preview_count = 14;
    current_preview = 3;
    download_address = store_base_url + "/down/previous.zip";
    fail_detail_load_for_tests(c.stage, c.fallback_step);
    with_detail_window("/detail/stops.html", [&] {
      EXPECT_EQ(rt::window_title(detail_window), txt::detail_title);
      EXPECT_FALSE(rt::window_disabled(detail_window));
      EXPECT_EQ(download_address, store_base_url);
      EXPECT_EQ(address_box->EditText(),
                c.fallback_step == 2 ? txt::address_initial : store_base_url);
      EXPECT_EQ(preview_count, c.count);
      EXPECT_EQ(current_preview, 1);
      for (int k = 1; k <= kPreviewSlots; ++k) {
        const rt::Bytes expected = k <= c.pictures ? picture_bytes(500 + k) : rt::Bytes();
        EXPECT_EQ(preview_pictures[k - 1], expected) << k;
        ASSERT_EQ(preview_thumbnails[k - 1]->created(), k <= c.thumbnails) << k;
        if (k <= c.thumbnails) {
          EXPECT_EQ(preview_thumbnails[k - 1]->Picture(), expected) << k;
        }
      }
      EXPECT_EQ(large_preview->Picture(), c.fallback_step == 1 ? rt::Bytes() : preview_pictures[0]);
      EXPECT_EQ(preview_counter_label->LabelText(),
                c.fallback_step == 3 ? txt::counter_initial : counter(1, c.count));
    });
  }
}

}  // namespace
