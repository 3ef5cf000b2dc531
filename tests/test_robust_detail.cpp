// The detail window against bad detail pages, bad previews, foreign links and a faulty store:
// every load ends within the fetch limits and enables the window again, with whatever the
// page does give, and the window still takes clicks.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "tests/support/test_detail_support.h"
#include "tests/support/test_robust_support.h"
#include "tests/support/ui.h"

namespace {

using namespace detail_test;
using namespace robust_test;

QPoint centre_of(const kit::ExControl& control) {
  const kit::Rect r = control.rect();
  return {r.left + r.width / 2, r.top + r.height / 2};
}
void click(const kit::ExControl& control) {
  test_support::click_at(detail_window, centre_of(control));
}

rt::Text empty_basic_info() {
  rt::Text text = txt::basic_info_prefix;
  for (int i = 0; i < 7; ++i) text += kCrLf;
  return text;
}

std::string remove_nth(std::string text, const std::string& piece, int n, size_t from = 0) {
  size_t at = from;
  for (int i = 0; i <= n; ++i) {
    at = text.find(piece, i == 0 ? at : at + piece.size());
    if (at == std::string::npos) return text;
  }
  return text.erase(at, piece.size());
}

// The window came back from its load usable: a click of the next button moves the counter.
void expect_usable() {
  EXPECT_TRUE(load_done());
  EXPECT_FALSE(rt::window_disabled(detail_window));
  const int count = preview_count;
  const int before = current_preview;
  click(*next_preview_button);
  EXPECT_EQ(current_preview, before + 1 > count ? 1 : before + 1);
  EXPECT_EQ(preview_counter_label->LabelText(), counter(current_preview, count));
  EXPECT_FALSE(test_support::grab_window(detail_window).isNull());
}

class RobustDetail : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    program_store();
    test_support::init_ui_runtime();
  }
  void SetUp() override {
    limits::set_fetch_limits(short_limits());
    program_store().clear_routes();
    program_store().clear_log();
  }
  void TearDown() override { limits::set_fetch_limits({}); }
};

// What one page gives: pictures 1 to 11 (served number, 0 for empty), the count, and whether
// the download link and the information block were found.
struct PageCase {
  std::string name;
  std::function<std::string()> html;
  std::vector<int> pictures;
  int preview_count;
  bool download_found = true, info_found = true;
  std::string download_link = "/down/theme-0001.zip";
};

// The page of every case: src pictures 1 to 3, data-src pictures 6 to 8.
Page base_page(int base) {
  Page page;
  for (int n : {1, 2, 3}) page.src_links.push_back(serve_picture(base + n));
  for (int n : {6, 7, 8}) page.data_src_links.push_back(serve_picture(base + n));
  return page;
}

void run_cases(const std::vector<PageCase>& cases) {
  int number = 0;
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int base = ++number * 100;
    base_page(base);  // serves this case's pictures
    const std::string path = "/detail/robust" + std::to_string(number);
    const std::string html = c.html ? c.html() : detail_page(base_page(base));
    program_store().route(path, {.body = html});
    with_detail_window(path, [&] {
      EXPECT_EQ(preview_count, c.preview_count);
      for (int k = 1; k <= kPreviewSlots; ++k) {
        const int n = c.pictures[k - 1];
        EXPECT_EQ(preview_pictures[k - 1], n ? picture_bytes(base + n) : rt::Bytes()) << k;
        EXPECT_EQ(preview_thumbnails[k - 1]->created(), k <= std::max(5, c.preview_count)) << k;
      }
      EXPECT_EQ(address_box->EditText(),
                store_base_url + (c.download_found ? rt::from_utf8(c.download_link) : ""));
      if (c.info_found) {
        EXPECT_EQ(introduction_box->EditText(),
                  txt::introduction_prefix + kCrLf + rt::from_utf8(Page().introduction));
        EXPECT_EQ(resource_info_label->LabelText(), basic_info_of(Page()));
      } else {
        EXPECT_EQ(introduction_box->EditText(), txt::introduction_prefix + kCrLf);
        EXPECT_EQ(resource_info_label->LabelText(), empty_basic_info());
      }
      EXPECT_EQ(preview_counter_label->LabelText(), counter(1, c.preview_count));
      expect_usable();
    });
  }
}

// The page of case `case_number` (as run_cases numbers them), with that case's pictures.
std::string page_of(int case_number, const std::function<void(Page&)>& change = {}) {
  Page page = base_page(case_number * 100);
  if (change) change(page);
  return detail_page(page);
}

const std::vector<int> kAll = {1, 2, 3, 0, 0, 6, 7, 8, 0, 0, 0};
const std::vector<int> kNone(11, 0);

TEST_F(RobustDetail, BrokenPagesGiveWhatTheyHold) {
  limits::set_fetch_limits(roomy_limits());
  std::vector<PageCase> cases = {
      {"random bytes", [] { return random_bytes(200 << 10, 11); }, kNone, 5, false, false},
      {"empty body", [] { return std::string(); }, kNone, 5, false, false},
      {"invalid UTF-8 between the elements",
       [] {
         std::string html = page_of(3);
         const size_t block = html.find("<div>") + 5;
         html.insert(block, "\xff\xc3(\xe2\x82");
         html.insert(html.find("<img class=\"lazy\""), "\xf0\x90\x80\r\n");
         return "\xfe\xff" + html + "\xe4\xb8";
       },
       kAll, 8},
      {"forty megabytes between the src and the data-src links",
       [] {
         std::string html = page_of(4);
         html.insert(html.find("<img class=\"lazy\""),
                     std::string(size_t(40) << 20, 'x') + "\r\n");
         return html;
       },
       kAll, 8},
      {"cut before the download link",
       [] {
         const std::string html = page_of(5);
         return html.substr(0, html.find("<p><a class=\"download-pc"));
       },
       kAll, 8, false, false},
  };
  run_cases(cases);
}

// Each piece of the five patterns left out of the page in turn.
TEST_F(RobustDetail, APageLackingAPieceOfAPattern) {
  auto without = [](int number, const std::string& piece, int nth, const char* after = "") {
    return [=] {
      const std::string html = page_of(number);
      return remove_nth(html, piece, nth, html.find(after));
    };
  };
  std::vector<PageCase> cases = {
      // The block then opens at its closing div and ends in the information block.
      {"the block's opening div", without(1, "<div>", 0), kNone, 5},
      // The block runs on to the introduction's div: the same links.
      {"the block's closing div", without(2, "<div>", 1), kAll, 8},
      {"the second src element's opening", without(3, "<img src=\"", 1),
       {1, 3, 0, 0, 0, 6, 7, 8, 0, 0, 0}, 8},
      // The first match then spans two elements; its link holds a line break: not read.
      {"the first src element's end", without(4, "\" alt=\"\" />\r", 0),
       {0, 3, 0, 0, 0, 6, 7, 8, 0, 0, 0}, 8},
      {"the first data-src attribute", without(5, "\" data-src=\"", 0, "lazy"),
       {1, 2, 3, 0, 0, 7, 8, 0, 0, 0, 0}, 7},
      {"the first data-src element's end", without(6, "\" alt=\"\" />", 0, "lazy"),
       {1, 2, 3, 0, 0, 0, 8, 0, 0, 0, 0}, 7},
      {"the download link's opening", without(7, "class=\"download-pc J_Download\" href=\"", 0),
       kAll, 8, false},
      // The link runs on to the next quote and bracket, which close the information's div,
      // over a line break: a link with a control character is taken for none.
      {"the download link's end", without(8, "\">", 0, "J_Download\" href="), kAll, 8, false},
  };
  // The information pattern's literals, each left out of the information block in turn. Only
  // the introduction's "</div>" has a stand-in: the block's own closing "</div>".
  const std::string info = rt::to_utf8(txt::detail_info_pattern);
  std::vector<std::string> literals;
  for (size_t at = 0; at < info.size();) {
    const size_t group = info.find("(.*?)", at);
    literals.push_back(info.substr(at, group - at));
    at = group == std::string::npos ? info.size() : group + 5;
  }
  ASSERT_EQ(literals.size(), 24u);
  for (size_t i = 0; i < literals.size(); ++i) {
    const int number = int(cases.size()) + 1;
    cases.push_back({"information literal " + std::to_string(i) + " " + literals[i],
                     [=] {
                       std::string html = page_of(number);
                       // The i-th literal where the pattern would take it.
                       size_t at = html.find(literals[0]);
                       for (size_t k = 1; k <= i; ++k)
                         at = html.find(literals[k], at + literals[k - 1].size());
                       return html.erase(at, literals[i].size());
                     },
                     kAll, 8, true, i == 2});
  }
  run_cases(cases);
}

TEST_F(RobustDetail, AHundredDataSrcLinksCountAndWalk) {
  Page page;
  for (int n = 1; n <= 5; ++n) page.src_links.push_back(serve_picture(n));
  for (int n = 6; n < 106; ++n) page.data_src_links.push_back(serve_picture(n));
  serve_page("/detail/hundred.html", page);
  with_detail_window("/detail/hundred.html", [&] {
    ASSERT_EQ(preview_count, 105);
    for (int k = 1; k <= kPreviewSlots; ++k) {
      EXPECT_TRUE(preview_thumbnails[k - 1]->created()) << k;
      EXPECT_EQ(preview_pictures[k - 1], picture_bytes(k)) << k;
    }
    EXPECT_EQ(preview_counter_label->LabelText(), counter(1, 105));
    // Pictures beyond eleven were never read.
    for (const auto& target : program_store().targets())
      EXPECT_NE(target, "/pic/12.png");
    test_support::move_to(detail_window, centre_of(*preview_thumbnails[10]));
    EXPECT_EQ(preview_counter_label->LabelText(), counter(11, 105));
    for (int expected = 12; expected <= 105; ++expected) {
      click(*next_preview_button);
      ASSERT_EQ(current_preview, expected);
      EXPECT_TRUE(large_preview->Picture().empty());
    }
    EXPECT_EQ(preview_counter_label->LabelText(), counter(105, 105));
    click(*next_preview_button);
    EXPECT_EQ(preview_counter_label->LabelText(), counter(1, 105));
    EXPECT_EQ(large_preview->Picture(), picture_bytes(1));
    click(*previous_preview_button);
    EXPECT_EQ(current_preview, 1);
  });
}

// Previews that are no pictures or too large to decode: held as served, drawn as nothing,
// in the thumbnails and in the large preview.
TEST_F(RobustDetail, BadPreviewsDrawNothing) {
  const std::string png = small_png(3);
  const struct {
    const char* name;
    std::string bytes;
    bool drawn;
  } pictures[] = {
      {"garbage", random_bytes(4000, 12), false},
      {"a PNG cut after its header", png.substr(0, 40), false},
      {"a PNG claiming 30000 by 30000", png_bomb(), false},
      {"a tiny GIF on a 65535 by 65535 canvas", gif_bomb(), false},
      {"a sound PNG", png, true},
      {"a page served as a picture", "<html></html>", false},
      {"a JPEG cut after its header", small_jpeg().substr(0, 200), false},
  };
  Page page;
  for (size_t i = 0; i < std::size(pictures); ++i) {
    const std::string path = "/pic/bad" + std::to_string(i) + ".png";
    program_store().route(path, {.body = pictures[i].bytes, .content_type = "image/png"});
    (i < 5 ? page.src_links : page.data_src_links).push_back(program_store().base_url() + path);
  }
  serve_page("/detail/bad-pictures.html", page);
  with_detail_window("/detail/bad-pictures.html", [&] {
    EXPECT_EQ(preview_count, 7);
    for (size_t i = 0; i < std::size(pictures); ++i) {
      SCOPED_TRACE(pictures[i].name);
      EXPECT_EQ(preview_pictures[i], pictures[i].bytes);
      EXPECT_EQ(draws_picture(*preview_thumbnails[i]), pictures[i].drawn);
      test_support::move_to(detail_window, centre_of(*preview_thumbnails[i]));
      EXPECT_EQ(current_preview, int(i) + 1);
      EXPECT_EQ(large_preview->Picture(), pictures[i].bytes);
      EXPECT_EQ(draws_picture(*large_preview), pictures[i].drawn);
      EXPECT_FALSE(test_support::grab_window(detail_window).isNull());
    }
    test_support::move_to(detail_window, {5, 300});
    expect_usable();
  });
}

// Preview and download links of other kinds: nothing but the store is asked, the pictures
// stay empty but the one at a readable address of the store (its blank and quote sent
// escaped), and the address box shows the store's address and the link as captured where
// that is an address of the store, otherwise the store's address alone.
TEST_F(RobustDetail, ForeignLinksReachNothingButTheStore) {
  store_test::StoreFixture elsewhere;
  elsewhere.set_default({.body = small_png(4), .content_type = "image/png"});
  const std::string other = "127.0.0.1:" + std::to_string(elsewhere.port());
  const std::string base = program_store().base_url();
  program_store().route("/pic/a%20b%22c'd.png", {.body = small_png(5), .content_type = "image/png"});
  Page page;
  page.src_links = {temp_file_address("preview.png", small_png(6)), "ftp://" + other + "/p.png",
                    "javascript:fetch('http://" + other + "/p.png')",
                    base + "/pic/" + std::string(100000, 'y') + ".png",
                    base + "/pic/a b\"c'd.png"};
  page.data_src_links = {"//" + other + "/p.png", "http://" + other + ":1@127.0.0.1/p.png"};
  const struct {
    std::string link;
    bool kept;
  } downloads[] = {
      {"javascript:alert(1)", false}, {"@" + other + "/d.zip", false},
      {":" + std::to_string(elsewhere.port()) + "/d.zip", false}, {" file:///etc/passwd", false},
      {"/d \"quoted\" & blank.zip", true}, {std::string(20000, 'z'), false},
      {"/" + std::string(20000, 'z'), true}};
  for (const auto& [link, kept] : downloads) {
    SCOPED_TRACE(link.substr(0, 40));
    page.download_link = link;
    serve_page("/detail/foreign.html", page);
    with_detail_window("/detail/foreign.html", [&] {
      EXPECT_EQ(preview_count, 7);
      for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(preview_pictures[k - 1].empty(), k != 5) << k;
      const rt::Text address = store_base_url + (kept ? rt::from_utf8(link) : "");
      EXPECT_EQ(address_box->EditText(), address);
      EXPECT_EQ(rt::clipboard_text(), address);
      expect_usable();
    });
  }
  EXPECT_EQ(elsewhere.connection_count(), 0);
  for (const auto& target : program_store().targets())
    EXPECT_TRUE(target == "/detail/foreign.html" || target == "/pic/a%20b%22c'd.png")
        << target.substr(0, 80);
}

// Detail links of a listing that would lead the store's address elsewhere once put after it
// open nothing; a link of the store too long to be read opens a detail window that reads
// nothing and comes back usable.
TEST_F(RobustDetail, DetailLinksThatWouldLeaveTheStoreReadNothing) {
  store_test::StoreFixture elsewhere;
  const std::string port = std::to_string(elsewhere.port());
  const std::string links[] = {"@127.0.0.1:" + port + "/d.html", ":" + port + "/d.html",
                               ".localhost:" + port + "/d.html", "javascript:alert(1)",
                               "/" + std::string(100000, 'w')};
  const bool opens[] = {false, false, false, false, true};
  std::string listing;
  for (const std::string& link : links)
    listing += "<div class=\"thumb\"><a href=\"" + link +
               "\" title=\"t\"><b><img data-original=\"\" src=\"\"><span class=\"p\">1</span>";
  program_store().route("/compound?page=1&sort=Hot", {.body = listing});
  test_support::click_at(catalogue_window, centre_of(*popular_listing_button));
  ASSERT_TRUE(test_support::wait_until([] { return rt::running_thread_count() == 0; }, 10000));
  ASSERT_EQ(rt::list_row_count(catalogue_table), int(std::size(links)));
  for (size_t i = 0; i < std::size(links); ++i) {
    SCOPED_TRACE(links[i].substr(0, 40));
    rt::Text seen;
    next_opening_body = [&] {
      test_support::wait_until(load_done, 10000);
      seen = selected_theme_url;
      EXPECT_EQ(preview_count, 5);
      EXPECT_EQ(address_box->EditText(), store_base_url);
      expect_usable();
      rt::request_close(detail_window);
    };
    test_support::click_at(catalogue_window, centre_of(*card_captions[i % 5 + 1]));
    EXPECT_EQ(seen, opens[i] ? store_base_url + links[i] : "");
    next_opening_body = nullptr;
  }
  EXPECT_EQ(elsewhere.connection_count(), 0);
  for (const auto& target : program_store().targets())
    EXPECT_EQ(target, "/compound?page=1&sort=Hot") << target.substr(0, 80);
}

TEST_F(RobustDetail, FaultsOfTheStoreEndEveryLoad) {
  Page page = base_page(0);
  for (const Fault& fault : faults(detail_page(page), "text/html; charset=utf-8")) {
    SCOPED_TRACE(std::string("detail page: ") + fault.name);
    route_fault(program_store(), "/detail/faulty.html", fault);
    with_detail_window("/detail/faulty.html", [&] {
      EXPECT_EQ(preview_count, 5);
      EXPECT_TRUE(preview_pictures[0].empty());
      EXPECT_EQ(address_box->EditText(), store_base_url);
      expect_usable();
    });
  }

  // One preview per fault, a sound one among them.
  Page previews;
  int n = 0;
  for (const Fault& fault : faults(small_png(9), "image/png")) {
    const std::string path = "/pic/fault" + std::to_string(++n) + ".png";
    route_fault(program_store(), path, fault);
    (previews.src_links.size() < 5 ? previews.src_links : previews.data_src_links)
        .push_back(program_store().base_url() + path);
  }
  previews.data_src_links.push_back(serve_picture(77));
  serve_page("/detail/faulty-previews.html", previews);
  with_detail_window("/detail/faulty-previews.html", [&] {
    const int count = 5 + int(previews.data_src_links.size());
    EXPECT_EQ(preview_count, count);
    for (int k = 1; k < count; ++k) EXPECT_TRUE(preview_pictures[k - 1].empty()) << k;
    EXPECT_EQ(preview_pictures[count - 1], picture_bytes(77));
    EXPECT_EQ(address_box->EditText(), store_base_url + "/down/theme-0001.zip");
    expect_usable();
  });
}

}  // namespace
