#pragma once
// Opening the detail window in a test process against the tests' store, and the store's
// detail-page markup.

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "detail/detail.h"
#include "resources/texts.h"
#include "runtime/thread.h"
#include "runtime/window.h"
#include "shared/globals.h"
#include "kit/kit.h"
#include "shared/startup.h"
#include "tests/support/store_fixture.h"
#include "tests/support/wait.h"

namespace detail_test {

}  // namespace detail_test

// Points the program at another store than the build setting; defined in the start window's
// sources.
void use_store_base_url_for_tests(const rt::Text& address);
// Makes the detail load throw at one of its stages (1 to 10, 0 for none) and at one step of
// its fallback (1 to 4, 0 for none); defined in the detail load's sources.
void fail_detail_load_for_tests(int stage, int fallback_step);

namespace detail_test {

// What a test does inside the next opening of the detail window. It is started once the
// created event has returned: the kit's show animation inside that event handles events, so
// a timer set before the opening could fire in the middle of it.
inline std::function<void()> next_opening_body;
inline void (*program_detail_created)() = nullptr;
inline void observed_detail_created() {
  program_detail_created();
  if (next_opening_body) {
    QTimer::singleShot(0, std::move(next_opening_body));
    next_opening_body = nullptr;
  }
}

// The store and the start window, started once per test process as the program starts.
inline store_test::StoreFixture& program_store() {
  static store_test::StoreFixture* store = [] {
    static int argc = 1;
    static char name[] = "detail-test";
    static char* argv[] = {name, nullptr};
    rt::init_runtime(argc, argv);
    auto* fixture = new store_test::StoreFixture;
    use_store_base_url_for_tests(fixture->base_url());
    create_globals();
    kit::InitKit();
    rt::load_start_window(catalogue_window);
    program_detail_created = detail_window.on_created;
    detail_window.on_created = observed_detail_created;
    return fixture;
  }();
  return *store;
}

// A small PNG whose colour tells its number.
inline std::string thumbnail_png(int number) {
  QImage image(6 + number % 7, 8, QImage::Format_RGB32);
  image.fill(QColor::fromHsv((number * 37) % 360, 200, 100 + number % 150));
  image.setDotsPerMeterX(2835);  // the same bytes before and after the application starts
  image.setDotsPerMeterY(2835);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// A detail page as the store serves it (UTF-8). Each image element ends with "\r\n" unless a
// test writes its own block.
struct Page {
  std::vector<std::string> src_links;
  std::vector<std::string> data_src_links;
  std::string download_link = "/down/theme-0001.zip";
  std::string introduction = "一款清新的主题";
  std::vector<std::pair<std::string, std::string>> info = {
      {"大小：", "2.5MB"}, {"作者：", "Brenmoor"}, {"更新：", "2024-01-02"},
      {"下载：", "1234"},  {"类型：", "免费"},     {"版本：", "1.0"}};
  std::string block;        // when set, used as the preview block's markup as it stands
  std::string after_block;  // markup after the block's closing "<div>"
};

inline std::string preview_block(const Page& page) {
  if (!page.block.empty()) return page.block;
  std::string block = "\r\n";
  for (const auto& link : page.src_links) block += "<img src=\"" + link + "\" alt=\"\" />\r\n";
  for (const auto& link : page.data_src_links)
    block += "<img class=\"lazy\" data-src=\"" + link + "\" alt=\"\" />\r\n";
  return block;
}

inline std::string detail_page(const Page& page) {
  std::string html = "<html><head><meta charset=\"utf-8\"></head><body>\r\n";
  html += "<div class=\"preview\"><h2>预览</h2></div>\r\n";
  html += "<div>" + preview_block(page) + "<div>\r\n" + page.after_block + "</div></div>\r\n";
  html += "<p><a class=\"download-pc J_Download\" href=\"" + page.download_link +
          "\">下载</a></p>\r\n";
  html += "<div class=\"mod detail-infos\"><h2>简介</h2><div>" + page.introduction +
          "</div></div>\r\n<div class=\"mod userinfos\">\r\n<h3>基本信息</h3>\r\n";
  for (size_t i = 0; i < page.info.size(); ++i) {
    html += "<span>" + page.info[i].first + "</span>" + page.info[i].second;
    if (i + 1 < page.info.size()) html += "<br />\r\n";
  }
  html += "</div>\r\n</body></html>\r\n";
  return html;
}

// Serves a picture at /pic/<name>.png whose colour tells `number`; gives its address.
inline std::string serve_picture(int number, const std::string& name = {}) {
  const std::string path = "/pic/" + (name.empty() ? std::to_string(number) : name) + ".png";
  store_test::Response response;
  response.body = thumbnail_png(number);
  response.content_type = "image/png";
  program_store().route(path, response);
  return program_store().base_url() + path;
}
inline std::string picture_bytes(int number) { return thumbnail_png(number); }

inline void serve_page(const std::string& path, const Page& page, int delay_ms = 0) {
  store_test::Response response;
  response.body = detail_page(page);
  response.delay_ms = delay_ms;
  program_store().route(path, response);
}

// The opening's load has ended (no test here runs a listing load beside it).
inline bool load_done() {
  return rt::is_loaded(detail_window) && rt::running_thread_count() == 0 &&
         !rt::window_disabled(detail_window) && rt::window_title(detail_window) == txt::detail_title;
}

// Opens the detail window for `path` of the store as the card branch does, runs `body`
// inside it once its load has ended (or at once when `wait_for_load` is false), then closes
// it and waits until it has gone.
inline void with_detail_window(const std::string& path, const std::function<void()>& body,
                               bool wait_for_load = true) {
  program_store();
  next_opening_body = [&] {
    if (wait_for_load) test_support::wait_until(load_done, 10000);
    body();
    // Never leave a window open behind a failed check.
    test_support::wait_until(load_done, 10000);
    rt::request_close(detail_window);
  };
  selected_theme_url = store_base_url + path;
  rt::load_window(detail_window, true);
  selected_theme_url.clear();
  test_support::wait_until([] { return rt::running_thread_count() == 0; }, 10000);
}

// The open message box, or null.
inline QMessageBox* open_message_box() {
  return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

inline rt::Text counter(int current, int count) {
  return txt::sheet_counter_prefix + rt::int_to_text(current) + "/" + rt::int_to_text(count);
}

inline const rt::Text kCrLf = "\r\n";

// The basic information text the detail window shows for `page`.
inline rt::Text basic_info_of(const Page& page) {
  rt::Text text = txt::basic_info_prefix + kCrLf + kCrLf;
  for (size_t i = 0; i < page.info.size(); ++i) {
    if (i) text += kCrLf;
    text += rt::from_utf8(page.info[i].first + page.info[i].second);
  }
  return text;
}

}  // namespace detail_test
