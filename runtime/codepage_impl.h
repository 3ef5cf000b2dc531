#pragma once
// Helpers of the code-page converter, exposed for its tests and the regex pre-check.

#include <cstddef>

namespace rt {

// How many bytes from the start of `data` are below 0x80 (scanned a word at a time).
size_t ascii_run_length(const char* data, size_t size);

// The UTF-8 sequence at the start of `data`: a whole character (valid) or, for an invalid
// or truncated one, its maximal subpart (at least one byte), which becomes one U+FFFD.
struct Utf8Sequence {
  size_t length;
  bool valid;
};
Utf8Sequence utf8_sequence_at(const char* data, size_t size);

}  // namespace rt
