#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <thread>
#include <vector>

#include "runtime/codepage.h"
#include "runtime/text.h"

namespace {

using rt::convert_code_page;

// GB18030 bytes of U+FFFD and of a few characters (from the GB18030-2005 tables).
const std::string kFffdGb = "\x84\x31\xA4\x37";
const std::string kFffdUtf8 = "\xEF\xBF\xBD";
const std::string kZhongUtf8 = "\xE4\xB8\xAD", kZhongGb = "\xD6\xD0";  // 中
const std::string kFreeUtf8 = "\xE5\x85\x8D\xE8\xB4\xB9", kFreeGb = "\xC3\xE2\xB7\xD1";  // 免费
const std::string kGrinUtf8 = "\xF0\x9F\x98\x80", kGrinGb = "\x94\x39\xFC\x36";  // U+1F600
const std::string kEAcuteUtf8 = "\xC3\xA9", kEAcuteGb = "\xA8\xA6";               // é

// The whole text through iconv in one call; valid input only.
std::string plain_iconv(const std::string& in, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  std::string out(in.size() * 2 + 16, '\0');
  char* inp = const_cast<char*>(in.data());
  char* outp = out.data();
  size_t inleft = in.size(), outleft = out.size();
  EXPECT_NE(iconv(cd, &inp, &inleft, &outp, &outleft), static_cast<size_t>(-1));
  iconv_close(cd);
  out.resize(out.size() - outleft);
  return out;
}

bool plain_iconv_accepts(const std::string& in, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  char out[16];
  char* inp = const_cast<char*>(in.data());
  char* outp = out;
  size_t inleft = in.size(), outleft = sizeof out;
  const bool ok = iconv(cd, &inp, &inleft, &outp, &outleft) != static_cast<size_t>(-1);
  iconv_close(cd);
  return ok;
}

TEST(CodePage, ValidTextBothWays) {
  struct Case {
    std::string utf8, gb;
  } cases[] = {
      {"plain ascii <a href=\"/x\">", "plain ascii <a href=\"/x\">"},
      {kZhongUtf8 + "a" + kFreeUtf8 + " b", kZhongGb + "a" + kFreeGb + " b"},
      {kEAcuteUtf8 + kGrinUtf8 + "0", kEAcuteGb + kGrinGb + "0"},  // four-byte forms
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(convert_code_page(c.utf8, "UTF-8", "GB18030"), c.gb) << c.utf8;
    EXPECT_EQ(convert_code_page(c.gb, "GB18030", "UTF-8"), c.utf8) << c.utf8;
    EXPECT_EQ(rt::from_utf8(c.utf8), c.gb);
    EXPECT_EQ(rt::to_utf8(c.gb), c.utf8);
  }
}

TEST(CodePage, InvalidUtf8BecomesReplacementAndKeepsTheRest) {
  const std::string R = kFffdGb;
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\xE4\xB8z", "a" + R + "z"},                      // truncated before ASCII
      {"ab\xE4\xB8", "ab" + R},                           // truncated at the end
      {"\xE4\xB8" + kZhongUtf8, R + kZhongGb},            // the next character is kept
      {"x\xFFy\x80z", "x" + R + "y" + R + "z"},           // bytes that start nothing
      {"\xC0\xAF", R + R},                                // overlong
      {"\xED\xA0\x80", R + R + R},                        // surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},                // beyond U+10FFFF
      {"\xF0\x9F\x98" + kFreeUtf8, R + kFreeGb},          // truncated four-byte form
  };
  for (const auto& c : cases)
    EXPECT_EQ(convert_code_page(c.in, "UTF-8", "GB18030"), c.out) << testing::PrintToString(c.in);
}

TEST(CodePage, InvalidGb18030BecomesReplacementAndKeepsTheRest) {
  const std::string R = kFffdUtf8;
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\x81 k", R + " k"},                          // a lead byte before a blank
      {"a\x81", "a" + R},                            // truncated at the end
      {kZhongGb + "\x81\x30", kZhongUtf8 + R},       // truncated four-byte form
      {"\xFF" + kZhongGb, R + kZhongUtf8},
  };
  for (const auto& c : cases)
    EXPECT_EQ(convert_code_page(c.in, "GB18030", "UTF-8"), c.out) << testing::PrintToString(c.in);
}

TEST(CodePage, EmptyUnknownAndOtherNames) {
  EXPECT_EQ(convert_code_page("", "UTF-8", "GB18030"), "");
  EXPECT_EQ(convert_code_page("abc", "UTF-8", "NO-SUCH-PAGE"), "");
  EXPECT_EQ(convert_code_page("abc", "NO-SUCH-PAGE", "UTF-8"), "");
  EXPECT_EQ(convert_code_page("\xE9t\xE9", "ISO-8859-1", "UTF-8"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(convert_code_page("a" + kZhongUtf8, "UTF-8", "UTF-16LE"), std::string("a\0\x2D\x4E", 4));
  // A character the target cannot hold, and an invalid byte, where U+FFFD has no form either.
  EXPECT_EQ(convert_code_page("a" + kZhongUtf8 + "\xFF" "b", "UTF-8", "ISO-8859-1"), "a??b");
}

TEST(CodePage, NonAsciiAtEveryWordOffset) {
  // The ASCII runs are scanned a word at a time: a character at any offset must survive.
  for (size_t at = 0; at < 70; ++at) {
    std::string utf8(at, 'a'), gb(at, 'a');
    utf8 += kZhongUtf8 + std::string(at % 11, 'b');
    gb += kZhongGb + std::string(at % 11, 'b');
    ASSERT_EQ(convert_code_page(utf8, "UTF-8", "GB18030"), gb) << at;
    ASSERT_EQ(convert_code_page(gb, "GB18030", "UTF-8"), utf8) << at;
  }
}

TEST(CodePage, EveryBmpCharacterAsPlainIconvGivesIt) {
  // Each character between ASCII words, so every one goes through the stretch conversion;
  // the few that the system's GB18030 cannot hold become '?'.
  std::string utf8, unmappable;
  for (uint32_t cp = 0x80; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string ch;
    if (cp < 0x800) {
      ch += static_cast<char>(0xC0 | (cp >> 6));
    } else {
      ch += static_cast<char>(0xE0 | (cp >> 12));
      ch += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    ch += static_cast<char>(0x80 | (cp & 0x3F));
    if (!plain_iconv_accepts(ch, "UTF-8", "GB18030")) {
      unmappable += ch + "x";
      continue;
    }
    utf8 += ch;
    if (cp % 3 == 0) utf8 += "x";
  }
  const std::string gb = plain_iconv(utf8, "UTF-8", "GB18030");
  EXPECT_TRUE(convert_code_page(utf8, "UTF-8", "GB18030") == gb);
  EXPECT_TRUE(convert_code_page(gb, "GB18030", "UTF-8") == plain_iconv(gb, "GB18030", "UTF-8"));
  std::string questions;
  for (size_t i = 0; i < unmappable.size(); i += 4) questions += "?x";
  EXPECT_EQ(convert_code_page(unmappable, "UTF-8", "GB18030"), questions);
}

TEST(CodePage, ALargeResultHoldsNoMoreThanItsSize) {
  // The converter's buffer runs ahead of its output: shorter, as long and longer results,
  // through the table and through iconv, give the spare back.
  const size_t n = size_t(1) << 21;
  std::string chinese_utf8, chinese_gb;
  for (size_t i = 0; i < n / 2; ++i) {
    chinese_utf8 += kZhongUtf8;
    chinese_gb += kZhongGb;
  }
  const struct {
    const char* what;
    std::string in;
    const char *from, *to;
    size_t size;
  } cases[] = {
      {"ASCII, as long", std::string(8 * n, 'a'), "UTF-8", "GB18030", 8 * n},
      {"Chinese, shorter", chinese_utf8, "UTF-8", "GB18030", n},
      {"Chinese, longer", chinese_gb, "GB18030", "UTF-8", 3 * n / 2},
      {"through iconv, twice as long", std::string(4 * n, 'a'), "UTF-8", "UTF-16LE", 8 * n},
  };
  for (const auto& c : cases) {
    const std::string out = convert_code_page(c.in, c.from, c.to);
    EXPECT_EQ(out.size(), c.size) << c.what;
    EXPECT_LE(out.capacity() - out.size(), size_t(16) << 10) << c.what;
  }
}

TEST(CodePage, LongMixedPageMatchesPlainConversionOnEveryThread) {
  std::string page;
  for (int i = 0; page.size() < 3'000'000; ++i)
    page += "<div class=\"thumb\"><a href=\"/t/" + std::to_string(i) + "\" title=\"" + kFreeUtf8 +
            (i % 7 ? "" : kGrinUtf8 + kEAcuteUtf8) + " theme\">" + kZhongUtf8 + kZhongUtf8 +
            "</a></div>\n";
  const std::string expected = plain_iconv(page, "UTF-8", "GB18030");
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (auto& result : results)
    threads.emplace_back([&] {
      const std::string gb = convert_code_page(page, "UTF-8", "GB18030");
      result = gb == expected ? convert_code_page(gb, "GB18030", "UTF-8") : "mismatch";
    });
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_TRUE(result == page);
}

}  // namespace
