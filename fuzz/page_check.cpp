/*
 * Replays the reading steps of the listing and detail workers on one block of bytes and records
 * broken rules as messages instead of stopping at the first. check_page converts the bytes to
 * system text, runs the patterns through Checker and rebuilds the counts and texts. Checker
 * compares the regex service with Reference, a second matcher built on plain string search, where
 * the pattern is simple enough. One regex object is recompiled for each pattern, so the order of
 * the searches matters.
 */
#include "fuzz/page_check.h"

#include <cstdint>
#include <string>
#include <vector>

#include "resources/texts.h"
#include "runtime/codepage.h"
#include "runtime/regex.h"

namespace page_check {
namespace {

using Groups = std::vector<std::pair<size_t, size_t>>;

// A matcher written apart from the regex service for patterns of literals and "(.*?)" groups
// that begin and end with a literal: the leftmost match takes, for each literal, its first
// occurrence after the one before, which is what the shortest groups give.
class Reference {
 public:
  // Cuts the pattern at each group, so n groups leave n + 1 literals: a(.*?)b(.*?)c gives a, b and
  // c. Two groups side by side, or one at either end, leave an empty literal, which usable() turns
  // down.
  explicit Reference(const rt::Text& pattern) {
    static const std::string kGroup = "(.*?)";
    size_t at = 0;
    for (size_t next; (next = pattern.find(kGroup, at)) != std::string::npos;
         at = next + kGroup.size())
      literals_.push_back(pattern.substr(at, next - at));
    literals_.push_back(pattern.substr(at));
  }

  // An escape or another operator would be searched for as written here but not by the regex
  // service, so a pattern holding one is left uncompared.
  bool usable() const {
    for (const std::string& literal : literals_)
      if (literal.empty() || literal.find_first_of("\\^$.[]|()?*+{}") != std::string::npos)
        return false;
    return true;
  }

  // Group 0 is the whole match, as in rt::Match, so spans compare directly. With a(.*?)b on xaab,
  // a is found at 1 and b at 3, giving {1, 4} and {2, 3}: the leftmost start wins over a shorter
  // match.
  std::vector<Groups> search_all(const rt::Text& text) const {
    std::vector<Groups> matches;
    size_t offset = 0;
    for (;;) {
      Groups groups;
      const size_t start = text.find(literals_[0], offset);
      if (start == std::string::npos) break;
      size_t end = start + literals_[0].size();
      groups.push_back({start, 0});
      bool complete = true;
      for (size_t i = 1; i < literals_.size() && complete; ++i) {
        const size_t found = text.find(literals_[i], end);
        if (found == std::string::npos) complete = false;
        else groups.push_back({end, found}), end = found + literals_[i].size();
      }
      // A later start could not help: it would look for the same literals from further on, so one
      // missing here is missing there too.
      if (!complete) break;
      groups[0].second = end;
      matches.push_back(std::move(groups));
      // Needs usable() to hold: with non-empty literals, end lies beyond the old offset and the
      // loop must finish.
      offset = end;
    }
    return matches;
  }

 private:
  std::vector<std::string> literals_;
};

bool valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    // n is the number of continuation bytes the lead byte calls for; 9 marks a byte that cannot
    // begin a character.
    size_t n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : 9;
    // The last continuation byte must lie inside the text: a three-byte lead at 0 in a text of 2
    // bytes gives 0 + 2 >= 2 and fails. For ASCII the added 1 keeps the test false.
    if (n == 9 || i + n >= s.size() + (n ? 0 : 1)) return false;
    uint32_t cp = n == 0 ? b : n == 1 ? (b & 0x1Fu) : n == 2 ? (b & 0x0Fu) : (b & 0x07u);
    for (size_t k = 1; k <= n; ++k) {
      const unsigned char c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = cp << 6 | (c & 0x3Fu);
    }
    static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Turns down overlong forms (C0 80 decodes to 0, below the two-byte minimum of 0x80), numbers
    // past Unicode's end, and surrogates.
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// Writes into the caller's vector, which must outlive the checker. A failed expectation does not
// stop the run, so the code after it goes on with the bad value.
class Checker {
 public:
  explicit Checker(std::vector<std::string>& problems) : problems_(problems) {}

  void expect(bool condition, const std::string& what) {
    if (!condition) problems_.push_back(what);
  }

  // All matches of `pattern` in `text`, checked against the reference and for their shape.
  std::vector<rt::Match> search_all(rt::RegexObject& regex, const rt::Text& pattern,
                                    const rt::Text& text, const char* name) {
    const bool compiled = rt::regex_compile(regex, pattern);
    expect(compiled, std::string(name) + ": pattern does not compile");
    std::vector<rt::Match> matches = rt::regex_search_all(regex, text);
    size_t previous_end = 0;
    for (size_t m = 0; m < matches.size(); ++m) check_match(matches[m], text, name, previous_end);

    const Reference reference(pattern);
    if (reference.usable()) {
      const std::vector<Groups> expected = reference.search_all(text);
      expect(expected.size() == matches.size(),
             std::string(name) + ": " + std::to_string(matches.size()) + " matches, expected " +
                 std::to_string(expected.size()));
      for (size_t m = 0; m < matches.size() && m < expected.size(); ++m)
        expect(matches[m].groups == expected[m],
               std::string(name) + ": match " + std::to_string(m + 1) + " differs");
    }
    // The detail worker cuts its preview block with the first-match search, so that call must
    // agree with the list.
    const rt::Match first = rt::regex_search_first(regex, text, 1);
    expect(matches.empty() ? first.empty() : first.groups == matches.front().groups,
           std::string(name) + ": first match differs from the first of all");
    return matches;
  }

  rt::Text group(const std::vector<rt::Match>& matches, const rt::Text& text, int group) {
    return matches.empty() ? rt::Text() : rt::match_group_text(matches.front(), text, group);
  }

 private:
  void check_match(const rt::Match& match, const rt::Text& text, const char* name,
                   size_t& previous_end) {
    const std::string where = std::string(name) + ": ";
    if (match.empty()) return expect(false, where + "an empty match in the list");
    const auto [start, end] = match.groups[0];
    expect(start <= end && end <= text.size(), where + "match outside the text");
    expect(start >= previous_end, where + "matches overlap or are out of order");
    previous_end = end;
    // Follows the end of the last group that took part, so groups must come one after another; a
    // nested group would be reported.
    size_t at = start;
    for (size_t g = 1; g < match.groups.size(); ++g) {
      const auto [gs, ge] = match.groups[g];
      // A group that took no part in the match has no span to check, and `at` stays where it was.
      if (gs == rt::Match::npos) continue;
      expect(gs <= ge && ge <= end && gs >= at, where + "group " + std::to_string(g) +
                                                    " outside its match or out of order");
      at = ge;
      const rt::Text captured = rt::match_group_text(match, text, int(g));
      expect(captured == text.substr(gs, ge - gs),
             where + "group " + std::to_string(g) + " text differs from its span");
    }
    expect(rt::match_group_text(match, text, int(match.groups.size())).empty(),
           where + "a group past the last is not empty");
  }

  std::vector<std::string>& problems_;
};

// Malformed input must also give a stable page: turned into UTF-8 and back, it yields the same
// system text. Only valid UTF-8 is asked to come back byte for byte.
rt::Text convert_checked(std::string_view bytes, Checker& check) {
  const rt::Text page = rt::convert_code_page(bytes, "UTF-8", "GB18030");
  const std::string back = rt::convert_code_page(page, "GB18030", "UTF-8");
  check.expect(bytes.empty() == page.empty(), "conversion: empty only for empty");
  check.expect(valid_utf8(back), "conversion: the page does not read back as valid UTF-8");
  if (valid_utf8(bytes)) check.expect(back == bytes, "conversion: valid UTF-8 does not round-trip");
  check.expect(rt::convert_code_page(back, "UTF-8", "GB18030") == page,
               "conversion: the converted page does not round-trip");
  return page;
}

}  // namespace

Texts program_texts(bool from_utf8) {
  auto system = [from_utf8](const rt::Text& text) {
    return from_utf8 ? rt::convert_code_page(text, "UTF-8", "GB18030") : text;
  };
  Texts t;
  t.card_pattern = system(txt::card_pattern);
  t.preview_block_pattern = system(txt::preview_block_pattern);
  t.preview_image_pattern = system(txt::preview_image_pattern);
  t.data_src_image_pattern = system(txt::data_src_image_pattern);
  t.download_link_pattern = system(txt::download_link_pattern);
  t.detail_info_pattern = system(txt::detail_info_pattern);
  t.introduction_prefix = system(txt::introduction_prefix);
  t.basic_info_prefix = system(txt::basic_info_prefix);
  t.line_break = system(txt::line_break);
  t.store_base_url = "http://127.0.0.1:8734";
  return t;
}

Outcome check_page(std::string_view page_bytes, const Texts& t) {
  Outcome out;
  Checker check(out.problems);
  rt::RegexObject regex = rt::regex_construct();

  // The listing worker.
  const rt::Text page = convert_checked(page_bytes, check);
  const std::vector<rt::Match> cards = check.search_all(regex, t.card_pattern, page, "card");
  out.rows = cards.size();
  for (size_t i = 0; i < cards.size(); ++i)
    for (int group : {2, 3, 5, 8}) {
      rt::Text cell = rt::match_group_text(cards[i], page, group);
      check.expect(cell.size() <= page.size(), "card: group longer than the page");
      if (i == 0) out.first_row.push_back(std::move(cell));
    }

  // The detail worker: the preview block of the first read, then the whole page again.
  check.search_all(regex, t.preview_block_pattern, page, "preview block");
  // The regex still holds the preview block pattern from the call above; compiling another in
  // between would cut the wrong piece. An empty block passes the check below, since find places it
  // at 0.
  const rt::Text block = rt::match_group_text(rt::regex_search_first(regex, page, 1), page, 1);
  check.expect(block.size() <= page.size() && page.find(block) != rt::Text::npos,
               "preview block: not a piece of the page");
  const std::vector<rt::Match> src = check.search_all(regex, t.preview_image_pattern, block, "src");
  out.src_links = src.size();
  out.first_src_link = check.group(src, block, 1);
  out.data_src_links = check.search_all(regex, t.data_src_image_pattern, block, "data-src").size();
  // Five is added whatever src_links is, as in the detail load: 6 data-src links give 11, none
  // give 5.
  out.preview_count = int(out.data_src_links) + 5;

  const std::vector<rt::Match> downloads =
      check.search_all(regex, t.download_link_pattern, page, "download link");
  out.download_address = t.store_base_url + check.group(downloads, page, 1);
  out.to_clipboard = !out.download_address.empty() && out.download_address.size() >= 20;

  const std::vector<rt::Match> info = check.search_all(regex, t.detail_info_pattern, page, "info");
  // 24 is the whole match plus 23 groups; the loop below reads up to group 23, which is 8 + 3 * 5.
  check.expect(info.empty() || info.front().groups.size() == 24, "info: not 23 groups");
  out.introduction_text = t.introduction_prefix + t.line_break + check.group(info, page, 2);
  out.basic_info_text = t.basic_info_prefix + t.line_break + t.line_break;
  size_t captured = 0;
  for (int i = 0; i < 6; ++i) {
    if (i > 0) out.basic_info_text += t.line_break;
    for (int g : {7 + 3 * i, 8 + 3 * i}) {
      const rt::Text text = check.group(info, page, g);
      captured += text.size();
      out.basic_info_text += text;
    }
  }
  // Seven breaks: two after the prefix and five between the six lines. Missing groups add nothing
  // to captured, so the sum holds with or without a match.
  check.expect(out.basic_info_text.size() ==
                   t.basic_info_prefix.size() + 7 * t.line_break.size() + captured,
               "info: the basic information text has the wrong length");
  if (info.empty())
    check.expect(out.basic_info_text == t.basic_info_prefix + [&] {
      rt::Text breaks;
      for (int i = 0; i < 7; ++i) breaks += t.line_break;
      return breaks;
    }(), "info: no match must give the prefix and seven line breaks");
  rt::regex_destroy(regex);
  return out;
}

}  // namespace page_check
