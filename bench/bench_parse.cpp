// The listing worker's reading of a page (code-page conversion, the card pattern over the
// whole page, the four groups of every match) against a plain scan for the pattern's literals,
// and searches of pages that lack the pattern's last literal.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench/markup.h"
#include "resources/texts.h"
#include "runtime/codepage.h"
#include "runtime/regex.h"

namespace {

constexpr int64_t kSizes[] = {100 << 10, 1 << 20, 10 << 20};

const std::string& page_of(size_t size) {
  static std::string pages[3];
  for (int i = 0; i < 3; ++i)
    if (size_t(kSizes[i]) == size) {
      if (pages[i].empty()) pages[i] = bench::listing_page(size);
      return pages[i];
    }
  static std::string none;
  return none;
}

// The card pattern's literals, in order.
const std::vector<std::string> kCardLiterals = {
    "<div class=\"thumb\">", "<a href=\"", "\" title=\"", "\"><b><img", "=\"",
    "\" src=",               "<span class=\"", "\">", "</span>"};

// The baseline: the literals one after another, over and over, to the end of the page.
size_t literal_chain_scan(std::string_view page, const std::vector<std::string>& literals) {
  size_t found = 0, at = 0;
  for (;;) {
    for (const std::string& literal : literals) {
      const void* hit = memmem(page.data() + at, page.size() - at, literal.data(), literal.size());
      if (!hit) return found;
      at = size_t(static_cast<const char*>(hit) - page.data()) + literal.size();
    }
    ++found;
  }
}

// What the listing worker does with the page's bytes before it writes the table.
size_t read_listing(const std::string& body) {
  const rt::Text page = rt::convert_code_page(body, "UTF-8", "GB18030");
  rt::RegexObject pattern = rt::regex_construct();
  rt::regex_compile(pattern, txt::card_pattern);
  std::vector<rt::Match> matches = rt::regex_search_all(pattern, page);
  size_t bytes = 0;
  for (const rt::Match& match : matches)
    for (int group : {2, 3, 5, 8}) {
      rt::Text text = rt::match_group_text(match, page, group);
      bytes += text.size();
      benchmark::DoNotOptimize(text);
    }
  benchmark::DoNotOptimize(bytes);
  return matches.size();
}

void set_page_counters(benchmark::State& state, size_t size, size_t cards) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
  state.counters["cards"] = double(cards);
}

void BM_ParseListing(benchmark::State& state) {
  const std::string& body = page_of(size_t(state.range(0)));
  size_t cards = 0;
  for (auto _ : state) cards = read_listing(body);
  if (cards != bench::listing_cards(size_t(state.range(0)))) state.SkipWithError("wrong number of rows");
  set_page_counters(state, body.size(), cards);
}

void BM_LiteralScan(benchmark::State& state) {
  const std::string& body = page_of(size_t(state.range(0)));
  size_t cards = 0;
  for (auto _ : state) benchmark::DoNotOptimize(cards = literal_chain_scan(body, kCardLiterals));
  set_page_counters(state, body.size(), cards);
}

// The two halves of the parse, to see where its time goes.
void BM_ConvertOnly(benchmark::State& state) {
  const std::string& body = page_of(size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(rt::convert_code_page(body, "UTF-8", "GB18030"));
  set_page_counters(state, body.size(), 0);
}

void BM_SearchOnly(benchmark::State& state) {
  const std::string& body = page_of(size_t(state.range(0)));
  const rt::Text page = rt::convert_code_page(body, "UTF-8", "GB18030");
  rt::RegexObject pattern = rt::regex_construct();
  rt::regex_compile(pattern, txt::card_pattern);
  size_t cards = 0;
  for (auto _ : state) benchmark::DoNotOptimize(cards = rt::regex_search_all(pattern, page).size());
  set_page_counters(state, body.size(), cards);
}

// A page (already converted) in which no piece of markup ends the pattern: every occurrence
// of its last literal is spoiled.
rt::Text without(const std::string& body, const std::string& literal, const std::string& spoiled) {
  rt::Text page = rt::convert_code_page(body, "UTF-8", "GB18030");
  for (size_t at = page.find(literal); at != rt::Text::npos; at = page.find(literal, at))
    page.replace(at, literal.size(), spoiled);
  return page;
}

void search_without_match(benchmark::State& state, const rt::Text& pattern_text,
                          const rt::Text& page) {
  rt::RegexObject pattern = rt::regex_construct();
  rt::regex_compile(pattern, pattern_text);
  size_t found = 0;
  for (auto _ : state) benchmark::DoNotOptimize(found = rt::regex_search_all(pattern, page).size());
  if (found != 0) state.SkipWithError("found a match");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}

void BM_CardPatternNoMatch(benchmark::State& state) {
  const rt::Text page = without(page_of(size_t(state.range(0))), "</span>", "</spam>");
  search_without_match(state, txt::card_pattern, page);
}

// The 23-group information pattern over a page whose information block is complete up to its
// last literal, followed by cards none of which closes a <div>.
void BM_InfoPatternNoMatch(benchmark::State& state) {
  const std::string block =
      "<div class=\"mod detail-infos\"><h3>主题简介</h3><div>清新淡雅的配色。</div></div>\r\n"
      "<div class=\"mod userinfos\"><h3>基本信息</h3><span>大小：</span>12.5MB<br />"
      "<span>版本：</span>1.0<br /><span>作者：</span>阿木<br /><span>更新：</span>"
      "2024-01-02<br /><span>下载：</span>1234次<br /><span>评分：</span>4.5\r\n";
  const rt::Text page =
      rt::convert_code_page(block, "UTF-8", "GB18030") +
      without(page_of(size_t(state.range(0))), "</div>", "</dvi>");
  search_without_match(state, txt::detail_info_pattern, page);
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int64_t size : kSizes) b->Arg(size);
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_ParseListing)->Apply(sizes);
BENCHMARK(BM_LiteralScan)->Apply(sizes);
BENCHMARK(BM_ConvertOnly)->Apply(sizes);
BENCHMARK(BM_SearchOnly)->Apply(sizes);
BENCHMARK(BM_CardPatternNoMatch)->Apply(sizes);
BENCHMARK(BM_InfoPatternNoMatch)->Apply(sizes);

BENCHMARK_MAIN();
