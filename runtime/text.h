#pragma once
// System texts and byte arrays.
//
// A Text is a byte string in the system's code page, GB18030 (a superset of code page 936).
// Pages fetched from the store are converted to it before they are matched or shown; texts
// become Unicode only at the edges (drawing, editors, clipboard, message boxes, automation).
// A Bytes value is a whole file or body held as raw bytes.

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

using Text = std::string;
using Bytes = std::string;

// An integer as decimal text: no blanks, no leading zeros, '-' for negatives.
Text int_to_text(long long value);

// A text as an integer: leading blanks skipped, an optional sign, then the leading digits;
// 0 where there are none. The result is clamped to the 32-bit signed range.
int32_t text_to_int(std::string_view text);

// System text (GB18030) to UTF-8 and back. Invalid sequences become U+FFFD (or '?'
// in GB18030 output for characters it cannot hold; GB18030 holds all of Unicode).
std::string to_utf8(std::string_view system_text);
Text from_utf8(std::string_view utf8);

}  // namespace rt
