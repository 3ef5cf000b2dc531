#include "runtime/text.h"

#include <charconv>
#include <climits>

namespace rt {

Text int_to_text(long long value) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars always has room.
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Text(buffer, result.ptr);
}

int32_t text_to_int(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' ||
                             text[i] == '\n' || text[i] == '\v' || text[i] == '\f'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Stops before `value` can overflow, however many digits follow. 2147483648 itself passes,
    // because "-2147483648" is a valid result; without the sign it is clamped to 2147483647.
    if (value > static_cast<long long>(INT32_MAX) + 1) break;  // clamped below
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace rt
