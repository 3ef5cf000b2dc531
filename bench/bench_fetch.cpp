// Reading pictures and pages from a store that delays every response by 50 ms: a sheet's five
// thumbnails and a detail load, each the old way (one read after another, each on a fresh
// connection) against ours (kept-alive connections, the reads of a group at the same time).

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "bench/markup.h"
#include "resources/texts.h"
#include "runtime/codepage.h"
#include "runtime/fetch.h"
#include "runtime/regex.h"
#include "tests/support/store_fixture.h"

namespace {

constexpr int kDelayMs = 50;
std::unique_ptr<store_test::StoreFixture> g_store;
std::vector<std::string> g_thumbnails, g_previews;
std::string g_detail_page;

std::string picture_bytes(size_t size, char seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char(seed + i * 131);
  return bytes;
}

void serve() {
  g_store = std::make_unique<store_test::StoreFixture>();
  const std::string base = g_store->base_url();
  auto picture = [](size_t size, char seed) {
    store_test::Response response;
    response.body = picture_bytes(size, seed);
    response.content_type = "image/jpeg";
    response.delay_ms = kDelayMs;
    return response;
  };
  for (int k = 1; k <= 5; ++k) {
    const std::string path = "/img/thumb/" + std::to_string(k) + ".png";
    g_store->route(path, picture(24 << 10, char(k)));
    g_thumbnails.push_back(base + path);
  }
  for (int k = 1; k <= 11; ++k) {
    const std::string path = "/img/preview/" + std::to_string(k) + ".jpg";
    g_store->route(path, picture(80 << 10, char(k + 16)));
    g_previews.push_back(base + path);
  }
  store_test::Response page;
  page.body = bench::detail_page({g_previews.begin(), g_previews.begin() + 5},
                                 {g_previews.begin() + 5, g_previews.end()});
  page.delay_ms = kDelayMs;
  g_store->route("/theme/10001.html", page);
  g_detail_page = base + "/theme/10001.html";
}

// One read the old way: a new handle and a new connection that is closed afterwards.
std::string read_on_fresh_connection(const std::string& address) {
  std::string body;
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
  });
  if (curl_easy_perform(easy) != CURLE_OK) body.clear();
  curl_easy_cleanup(easy);
  return body;
}

bool all_read(const std::vector<std::string>& bodies) {
  for (const std::string& body : bodies)
    if (body.empty()) return false;
  return true;
}

void BM_OneDelayedRead(benchmark::State& state) {
  std::string body;
  for (auto _ : state) body = rt::fetch_url_bytes(g_thumbnails[0]);
  if (body.empty()) state.SkipWithError("read failed");
}

void BM_SheetFreshConnections(benchmark::State& state) {
  std::vector<std::string> bodies(5);
  for (auto _ : state)
    for (size_t k = 0; k < 5; ++k) bodies[k] = read_on_fresh_connection(g_thumbnails[k]);
  if (!all_read(bodies)) state.SkipWithError("read failed");
}

// As the sheet display reads: each picture handed over in card order once it has arrived.
void BM_SheetOurs(benchmark::State& state) {
  std::vector<std::string> bodies(5);
  for (auto _ : state)
    rt::fetch_url_bytes_each(g_thumbnails, [&](size_t k, rt::Bytes body) {
      bodies[k] = std::move(body);
    });
  if (!all_read(bodies)) state.SkipWithError("read failed");
}

void BM_DetailFreshConnections(benchmark::State& state) {
  std::vector<std::string> bodies(13);
  for (auto _ : state) {
    bodies[0] = read_on_fresh_connection(g_detail_page);
    for (size_t k = 0; k < 11; ++k) bodies[k + 1] = read_on_fresh_connection(g_previews[k]);
    bodies[12] = read_on_fresh_connection(g_detail_page);
  }
  if (!all_read(bodies)) state.SkipWithError("read failed");
}

std::vector<rt::Text> links(rt::RegexObject& regex, const rt::Text& pattern,
                            const rt::Text& block, size_t first) {
  rt::regex_compile(regex, pattern);
  std::vector<rt::Text> found;
  for (const rt::Match& match : rt::regex_search_all(regex, block))
    if (found.size() < first) found.push_back(rt::match_group_text(match, block, 1));
  found.resize(first);
  return found;
}

rt::Text first_group(const std::vector<rt::Match>& matches, const rt::Text& text, int group) {
  return matches.empty() ? rt::Text() : rt::match_group_text(matches.front(), text, group);
}

// The detail worker's reads and searches: the page twice at once (the second read on a thread
// of its own), then the eleven previews at once, handed over in turn, then the second page's
// download link and information block.
void BM_DetailOurs(benchmark::State& state) {
  std::vector<std::string> pictures(11);
  rt::Text download, introduction;
  for (auto _ : state) {
    const rt::FetchDeadline deadline = rt::fetch_deadline_from_now();
    std::future<rt::Bytes> second = std::async(std::launch::async, [deadline] {
      return rt::fetch_url_bytes(g_detail_page, deadline);
    });
    rt::RegexObject regex = rt::regex_construct();
    rt::Text page = rt::convert_code_page(rt::fetch_url_bytes(g_detail_page, deadline), "UTF-8",
                                          "GB18030");
    rt::regex_compile(regex, txt::preview_block_pattern);
    const rt::Text block = rt::match_group_text(rt::regex_search_first(regex, page, 1), page, 1);
    std::vector<rt::Text> all = links(regex, txt::preview_image_pattern, block, 5);
    const std::vector<rt::Text> later = links(regex, txt::data_src_image_pattern, block, 6);
    all.insert(all.end(), later.begin(), later.end());
    rt::fetch_url_bytes_each(
        all, [&](size_t k, rt::Bytes body) { pictures[k] = std::move(body); }, deadline, 11);
    page = rt::convert_code_page(second.get(), "UTF-8", "GB18030");
    rt::regex_compile(regex, txt::download_link_pattern);
    download = first_group(rt::regex_search_all(regex, page), page, 1);
    rt::regex_compile(regex, txt::detail_info_pattern);
    introduction = first_group(rt::regex_search_all(regex, page), page, 2);
  }
  if (!all_read(pictures) || download.empty() || introduction.empty())
    state.SkipWithError("read failed");
}

// The page itself: a text response, which the store compresses, so it takes a little longer.
void BM_OneDelayedPageRead(benchmark::State& state) {
  rt::Bytes body;
  for (auto _ : state) body = rt::fetch_url_bytes(g_detail_page);
  if (body.empty()) state.SkipWithError("read failed");
}
}  // namespace

BENCHMARK(BM_OneDelayedRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OneDelayedPageRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SheetFreshConnections)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SheetOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DetailFreshConnections)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DetailOurs)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  curl_global_init(CURL_GLOBAL_DEFAULT);
  serve();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_store.reset();
  return 0;
}
