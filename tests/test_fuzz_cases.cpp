// Replays every case of tests/fuzz_cases/ (the fuzz target's seeds and whatever it found)
// through the workers' page-reading path with its invariants, and checks what the known pages
// must give.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz/page_check.h"
#include "runtime/text.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> cases() {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(FUZZ_CASES_DIR))
    if (entry.is_regular_file()) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(FuzzCases, EveryCaseKeepsTheInvariants) {
  const page_check::Texts texts = page_check::program_texts(false);
  const std::vector<fs::path> paths = cases();
  ASSERT_FALSE(paths.empty());
  for (const fs::path& path : paths) {
    const page_check::Outcome outcome = page_check::check_page(read_file(path), texts);
    for (const std::string& problem : outcome.problems)
      ADD_FAILURE() << path.filename() << ": " << problem;
  }
}

// Pages of the demo store and hand-made edges, with what the workers must make of them.
struct Expected {
  size_t rows, src_links;
  int preview_count;
  const char* download_path;
};

TEST(FuzzCases, KnownPagesGiveTheirCounts) {
  const std::map<std::string, Expected> known = {
      {"listing_popular_1.html", {36, 0, 5, ""}},
      {"listing_newest_2.html", {36, 0, 5, ""}},
      {"not_found.html", {0, 0, 5, ""}},
      {"detail_1580.html", {0, 5, 5, "/download/1580.zip"}},
      {"detail_1121.html", {0, 5, 6, "/download/1121.zip"}},
      {"detail_2146.html", {0, 5, 11, "/download/2146.zip"}},
      {"detail_2029.html", {0, 5, 14, "/download/2029.zip"}},
      {"edge_listing_missing_span.html", {2, 0, 5, ""}},
      {"edge_detail_short_links.html", {0, 1, 6, "/d.zip"}},
      {"edge_invalid_utf8.html", {1, 0, 5, ""}},
  };
  const page_check::Texts texts = page_check::program_texts(false);
  for (const auto& [name, expected] : known) {
    SCOPED_TRACE(name);
    const fs::path path = fs::path(FUZZ_CASES_DIR) / name;
    ASSERT_TRUE(fs::exists(path));
    const page_check::Outcome outcome = page_check::check_page(read_file(path), texts);
    EXPECT_EQ(outcome.rows, expected.rows);
    EXPECT_EQ(outcome.src_links, expected.src_links);
    EXPECT_EQ(outcome.preview_count, expected.preview_count);
    EXPECT_EQ(outcome.download_address, texts.store_base_url + expected.download_path);
    EXPECT_TRUE(outcome.to_clipboard);
  }
}

TEST(FuzzCases, EdgePagesGiveTheirTexts) {
  const page_check::Texts texts = page_check::program_texts(false);
  const auto outcome_of = [&](const char* name) {
    return page_check::check_page(read_file(fs::path(FUZZ_CASES_DIR) / name), texts);
  };

  // The first card lacks its charge span: its row runs on to the next card's, blanks kept.
  const page_check::Outcome listing = outcome_of("edge_listing_missing_span.html");
  ASSERT_EQ(listing.first_row.size(), 4u);
  EXPECT_EQ(listing.first_row[0], "/theme/1.html");
  EXPECT_EQ(listing.first_row[1], rt::from_utf8("星空 Midnight"));
  EXPECT_EQ(listing.first_row[2], "http://127.0.0.1:8734/img/thumb/1.png");
  EXPECT_EQ(listing.first_row[3], rt::from_utf8(" 免费 "));

  // "/>" and a line feed alone end no src link; markup and entities are kept as they stand.
  const page_check::Outcome detail = outcome_of("edge_detail_short_links.html");
  EXPECT_EQ(detail.first_src_link,
            "http://127.0.0.1:8734/img/preview/1-1.jpg\" alt=\"\" />\n"
            "<img src=\"http://127.0.0.1:8734/img/preview/1-2.jpg");
  EXPECT_EQ(detail.introduction_text,
            rt::from_utf8("主题简介：\r\n简介 &amp; <b>说明</b>"));
  EXPECT_EQ(detail.basic_info_text,
            rt::from_utf8("基本信息：\r\n\r\n大小：1MB\r\n版本：1.0\r\n作者：阿木\r\n"
                          "更新：2024-01-02\r\n下载：9次\r\n评分：4.5"));

  // A page without the information block: the prefix and seven line breaks.
  EXPECT_EQ(outcome_of("not_found.html").basic_info_text,
            rt::from_utf8("基本信息：\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
}

}  // namespace
