/*
 * Pins the conversions between text and 32-bit integers: parsing skips leading blanks, stops at
 * the first non-digit, gives 0 without a number and clamps on overflow, so "99999999999" reads as
 * INT32_MAX.
 */
#include <gtest/gtest.h>

#include "runtime/text.h"

TEST(TextToInt, ReadsLeadingNumber) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"7", 7},           {"  42abc", 42},      {"-3", -3},         {"+12", 12},
      {"", 0},            {"abc", 0},           {"99", 99},         {" - 5", 0},
      {"0031", 31},       {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::text_to_int(c.text), c.value) << c.text;
}

TEST(IntToText, Decimal) {
  EXPECT_EQ(rt::int_to_text(0), "0");
  EXPECT_EQ(rt::int_to_text(30), "30");
  EXPECT_EQ(rt::int_to_text(-1), "-1");
}
