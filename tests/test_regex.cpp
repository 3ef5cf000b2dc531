/*
 * Checks the runtime's regex functions and the page patterns built on them, mostly by comparing
 * the group texts of each match with a written-out table. Small builders make theme cards, whole
 * or with the charge span missing or left open, and one helper takes a pattern through compile,
 * search, reading the groups and destroying. A match holds offsets and not text, so the searched
 * text has to be passed in again to read a group. Later tests compare the shortcut for simple
 * patterns with the plain engine, then cover the match limit, large pages, refused patterns and
 * groups without text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "resources/texts.h"
#include "runtime/regex.h"

namespace {

using namespace rt;

// Every match's texts of the given groups, in order.
std::vector<std::vector<Text>> groups_of_all(const Text& pattern, const Text& text,
                                             std::vector<int> groups) {
  RegexObject object = regex_construct();
  // An EXPECT, because gtest's ASSERT macros return without a value and can't be used in a
  // function that returns one.
  EXPECT_TRUE(regex_compile(object, pattern)) << pattern;
  std::vector<std::vector<Text>> out;
  for (Match& match : regex_search_all(object, text)) {
    std::vector<Text> row;
    // The texts are copied out before the match is destroyed, since a destroyed match gives only
    // empty texts.
    for (int group : groups) row.push_back(match_group_text(match, text, group));
    out.push_back(std::move(row));
    match_destroy(match);
  }
  regex_destroy(object);
  return out;
}

// A theme card in the listing's markup; an empty charge leaves out the charge span.
Text card(const Text& link, const Text& name, const Text& thumb, const Text& charge,
          bool with_span = true) {
  Text out = "<li>\r\n<div class=\"thumb\">\r\n  <a href=\"" + link + "\" title=\"" + name +
             "\"><b><img data-original=\"" + thumb + "\" src=\"/blank.gif\" /></b></a>\r\n"
             "</div>\r\n<p class=\"info\">\r\n";
  // An empty charge still gets its span, with nothing in it, unless `with_span` is false.
  if (with_span) out += "<span class=\"charge\">" + charge + "</span>";
  return out + "</p>\r\n</li>\r\n";
}

// A card whose charge span is never closed: the pattern's last literal is missing.
Text unclosed_card(const Text& link) {
  Text out = card(link, "X", "ix", "free");
  // The card holds a single "</span>", 7 characters long, so the first one found is the charge's.
  return out.replace(out.find("</span>"), 7, "</sp>");
}

// Link, name, thumbnail and charge, in this order, as the next test shows.
const std::vector<int> kCardGroups = {2, 3, 5, 8};

TEST(Regex, CardPatternTakesShortestMatchesAcrossLineBreaks) {
  const Text page = "<html>\r\n" + card("/t/1", "Blue &amp; Red", "http://img/1.jpg", "free") +
                    card("/t/2", "Night", "http://img/2.jpg", " 2 coins ") + "</html>";
  EXPECT_EQ(groups_of_all(txt::card_pattern, page, kCardGroups),
            (std::vector<std::vector<Text>>{{"/t/1", "Blue &amp; Red", "http://img/1.jpg", "free"},
                                            {"/t/2", "Night", "http://img/2.jpg", " 2 coins "}}));
}

// The first card has no charge, so its match runs on to the "paid" of the second. The next search
// starts behind that span and finds the third card: three cards give two rows, and "/t/2" is lost.
TEST(Regex, CardWithoutChargeSpanMergesWithTheNextCard) {
  const Text page = card("/t/1", "One", "i1", "", false) + card("/t/2", "Two", "i2", "paid") +
                    card("/t/3", "Three", "i3", "free");
  EXPECT_EQ(groups_of_all(txt::card_pattern, page, kCardGroups),
            (std::vector<std::vector<Text>>{{"/t/1", "One", "i1", "paid"},
                                            {"/t/3", "Three", "i3", "free"}}));
}

TEST(Regex, EachMatchStartsAfterTheEndOfTheOneBefore) {
  // A span is the start and end offset of the whole match, the end not included. In "aaaaa" the
  // matches take 0 to 2 and 2 to 4, and the fifth letter has no partner left.
  struct Case {
    Text pattern, text;
    std::vector<std::pair<size_t, size_t>> spans;
  } cases[] = {
      {"a(.*?)a", "aaaaa", {{0, 2}, {2, 4}}},
      {"<b>(.*?)</b>", "<b>1</b><b></b>x<b>3</b>", {{0, 8}, {8, 15}, {16, 24}}},
      {"x*", "xxa", {{0, 2}, {2, 2}, {3, 3}}},  // an empty match moves on by one byte
      {"(.*?)", "ab", {{0, 0}, {1, 1}, {2, 2}}},
      {"q", "abc", {}},
      {"a", "", {}},
  };
  for (const auto& c : cases) {
    RegexObject object = regex_construct();
    ASSERT_TRUE(regex_compile(object, c.pattern));
    std::vector<std::pair<size_t, size_t>> spans;
    for (const Match& match : regex_search_all(object, c.text)) spans.push_back(match.groups[0]);
    EXPECT_EQ(spans, c.spans) << c.pattern << " in " << c.text;
  }
}

TEST(Regex, SearchFirstFromAOneBasedPosition) {
  RegexObject object = regex_construct();
  ASSERT_TRUE(regex_compile(object, "a(b)"));
  const Text text = "ab ab ab";
  // `start` counts from 1 and `found_at` from 0. Start 2 is offset 1, the first "b", so the next
  // match is at 3; start 8 leaves only the last "b". Starts below 1 count as 1, and those past the
  // end find nothing.
  struct Case {
    int start;
    size_t found_at;  // npos for no match
  } cases[] = {{1, 0}, {0, 0}, {-5, 0}, {2, 3}, {4, 3}, {7, 6}, {8, Match::npos},
               {9, Match::npos}, {100, Match::npos}};
  for (const auto& c : cases) {
    const Match match = regex_search_first(object, text, c.start);
    EXPECT_EQ(match.empty() ? Match::npos : match.groups[0].first, c.found_at) << c.start;
    if (!match.empty()) {
      EXPECT_EQ(match_group_text(match, text, 1), "b");
    }
  }
}

TEST(Regex, PreviewBlockIsBetweenTheFirstTwoBareDivs) {
  // The divs with attributes are not bare, so the block begins after the second tag and runs over
  // the one with an id up to the next plain "<div>". The last bare div is not reached.
  const Text page = "<div class=\"head\"><div>\r\n<img src=\"/a.jpg\" alt=\"\" />\r\n</div>"
                    "<div id=\"x\">more<div>after<div>";
  RegexObject object = regex_construct();
  ASSERT_TRUE(regex_compile(object, txt::preview_block_pattern));
  EXPECT_EQ(match_group_text(regex_search_first(object, page, 1), page, 1),
            "\r\n<img src=\"/a.jpg\" alt=\"\" />\r\n</div><div id=\"x\">more");
}

TEST(Regex, SrcPatternNeedsTheCarriageReturn) {
  // The second image has no carriage return behind it, so its group runs on to the third image,
  // which has one; both end up in a single result. The fourth finds no end and is left out.
  const Text block = "\r\n<img src=\"/p1.jpg\" alt=\"\" />\r\n"
                     "<img src=\"/p2.jpg\" alt=\"\" />\n"  // a line feed alone ends no match
                     "<img src=\"/p3.jpg\" alt=\"\" />\r\n"
                     "<img src=\"/p4.jpg\" alt=\"\" />";  // nothing after it
  EXPECT_EQ(groups_of_all(txt::preview_image_pattern, block, {1}),
            (std::vector<std::vector<Text>>{
                {"/p1.jpg"}, {"/p2.jpg\" alt=\"\" />\n<img src=\"/p3.jpg"}}));
}

TEST(Regex, DataSrcPatternNeedsQuoteAndBlankBefore) {
  const Text block = "<img class=\"lazy\" data-src=\"/d1.jpg\" alt=\"\" />\r\n"
                     "<img data-src=\"/d2.jpg\" alt=\"\" />\r\n"     // blank, no quote
                     "<img class=\"lazy\"data-src=\"/d3.jpg\" alt=\"\" />\r\n"  // quote, no blank
                     "<img class=\"lazy\" data-src=\"/d4.jpg\" alt=\"\" />";
  // The last image matches with nothing behind it, so unlike the src pattern this one needs no
  // carriage return.
  EXPECT_EQ(groups_of_all(txt::data_src_image_pattern, block, {1}),
            (std::vector<std::vector<Text>>{{"/d1.jpg"}, {"/d4.jpg"}}));
}

TEST(Regex, DetailInfoPatternReadsAllGroups) {
  Text page = "<div class=\"mod detail-infos\"><h2>t</h2><div>Intro &lt;b&gt;</div>\r\n"
              "<div class=\"mod userinfos\"><h3>Info</h3>\r\n";
  // Each label and value pair takes three group numbers: the first is in 7 and 8, the sixth in 7 +
  // 5 * 3 = 22 and 23. The last value has no "<br />", so it keeps the line break before "</div>".
  for (int i = 1; i <= 6; ++i)
    page += "<span>L" + std::to_string(i) + "</span>V" + std::to_string(i) +
            (i < 6 ? "<br />\r\n" : "\r\n</div>");
  const auto rows = groups_of_all(txt::detail_info_pattern, page, {2, 7, 8, 22, 23});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<Text>{"Intro &lt;b&gt;", "L1", "V1", "L6", "V6\r\n"}));
}

// The same pattern with a prefix that changes nothing but hides its shape, so the search
// runs on the engine alone.
Text engine_only(const Text& pattern) { return "(?s)" + pattern; }

TEST(Regex, LiteralChainShortcutNeverChangesResults) {
  const Text broken = card("/t/9", "Nine", "i9", "", false);
  // "aaa" is too short for two separate "aa", while "aaaa aaaaa" matches twice, at 0 and 5, each
  // with an empty group. The escaped dot must match only a real dot, so "axbyc" is passed over.
  struct Case {
    Text pattern, text;
  } cases[] = {
      {txt::card_pattern, card("/a", "A", "1", "x") + broken + card("/b", "B", "2", "y")},
      {txt::card_pattern, broken + card("/c", "C", "3", "z") + broken},
      {txt::preview_image_pattern, "<img src=\"1\" alt=\"\" />\r<img src=\"2\" alt=\"\" />"},
      {"aa(.*?)aa", "aaa"},  // literals may not overlap
      {"aa(.*?)aa", "aaaa aaaaa"},
      {"(.*?)b(.*?)", "abcb"},  // leading and trailing groups
      {"a\\.b(.*?)c", "a.bxc axbyc a.b"},
  };
  for (const auto& c : cases) {
    std::vector<int> groups;
    // The short patterns have fewer groups than this. A group that does not exist reads as empty
    // on both sides, so one list serves all the cases.
    for (int g = 0; g <= 9; ++g) groups.push_back(g);
    EXPECT_EQ(groups_of_all(c.pattern, c.text, groups),
              groups_of_all(engine_only(c.pattern), c.text, groups))
        << c.pattern << " in " << c.text;
  }
}

TEST(Regex, MatchLimitCountsAsNoMatchAndKeepsEarlierMatches) {
  // Cards without their closing "</span>" drive the engine into its limit.
  Text broken_tail;
  for (int i = 0; i < 40; ++i) broken_tail += unclosed_card("/x");
  const Text page = card("/a", "A", "1", "x") + card("/b", "B", "2", "y") + broken_tail;
  // Run with and without the shortcut, as both ways must keep the two good cards found before the
  // broken tail.
  for (const Text& pattern : {txt::card_pattern, engine_only(txt::card_pattern)}) {
    const auto rows = groups_of_all(pattern, page, {2});
    EXPECT_EQ(rows, (std::vector<std::vector<Text>>{{"/a"}, {"/b"}})) << pattern;
    RegexObject object = regex_construct();
    regex_compile(object, pattern);
    EXPECT_TRUE(regex_search_first(object, broken_tail, 1).empty()) << pattern;
  }
}

TEST(Regex, MissingLastLiteralGivesNoMatchQuickly) {
  const Text unclosed = unclosed_card("/t/1");
  Text page;
  page.reserve(10'100'000);
  while (page.size() < 10'000'000) page += unclosed;
  RegexObject object = regex_construct();
  ASSERT_TRUE(regex_compile(object, txt::card_pattern));
  // Started after the page is built and the pattern compiled, so only the two searches are timed.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(regex_search_all(object, page).empty());
  EXPECT_TRUE(regex_search_first(object, page, 1).empty());
  // A few milliseconds here; a search left to the engine's limit takes about a second.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

TEST(Regex, LargePagesFindEveryMatch) {
  Text page;
  // Ends as the number of ordinary cards. Their rows are 0 to cards - 1, and the big card added
  // afterwards is row `cards`.
  int cards = 0;
  for (; page.size() < 4'000'000; ++cards)
    page += card("/t/" + std::to_string(cards), "N", "i", cards % 2 ? "free" : "paid");
  // One card whose markup alone is longer than the engine's default step limit allows.
  page += "<div class=\"thumb\">" + Text(12'000'000, ' ') +
          "<a href=\"/big\" title=\"B\"><b><img a=\"b\" src=\"c\"><span class=\"d\">e</span>";
  const auto rows = groups_of_all(txt::card_pattern, page, {2});
  ASSERT_EQ(rows.size(), static_cast<size_t>(cards) + 1);
  EXPECT_EQ(rows[0][0], "/t/0");
  EXPECT_EQ(rows[cards - 1][0], "/t/" + std::to_string(cards - 1));
  EXPECT_EQ(rows[cards][0], "/big");
}

TEST(Regex, BadPatternMatchesNothing) {
  RegexObject object = regex_construct();
  ASSERT_TRUE(regex_compile(object, "a(b)"));
  // "ab a" would match the pattern compiled first, so an empty result shows that a failed compile
  // also drops what the object held before.
  for (const Text& bad : {Text("(unclosed"), Text("a)"), Text("x{2,1}"), Text("(*UTF)a")}) {
    EXPECT_FALSE(regex_compile(object, bad)) << bad;
    EXPECT_TRUE(regex_search_all(object, "ab a").empty()) << bad;  // the earlier pattern is gone
    EXPECT_TRUE(regex_search_first(object, "ab a", 1).empty()) << bad;
  }
  RegexObject destroyed = regex_construct();
  regex_compile(destroyed, "a");
  regex_destroy(destroyed);
  EXPECT_TRUE(regex_search_all(destroyed, "aaa").empty());
}

TEST(Regex, GroupTextEmptyWhereThereIsNone) {
  RegexObject object = regex_construct();
  // On "b" the second branch matches: group 1 is unset, group 3 takes part but is empty, and group
  // 4 does not exist. Group 0 reads as empty here too; the whole match is in `groups[0]`.
  ASSERT_TRUE(regex_compile(object, "(a)|(b)(c?)"));
  const Text text = "b";
  const Match match = regex_search_first(object, text, 1);
  ASSERT_FALSE(match.empty());
  struct Case {
    int group;
    Text expected;
  } cases[] = {{2, "b"}, {1, ""} /* unset */, {3, ""} /* empty */, {4, ""}, {0, ""}, {-1, ""}};
  for (const auto& c : cases) EXPECT_EQ(match_group_text(match, text, c.group), c.expected) << c.group;
  EXPECT_EQ(match_group_text(Match{}, text, 1), "");
  // Destroys a copy, so the released match can be checked for reading as empty where group 2 gave
  // "b" before.
  Match released = match;
  match_destroy(released);
  EXPECT_TRUE(released.empty());
  EXPECT_EQ(match_group_text(released, text, 2), "");
}

}  // namespace
