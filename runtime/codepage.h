#pragma once
#include <string_view>

#include "runtime/text.h"

namespace rt {

// Re-encodes `bytes` from code page `from` to code page `to` (any names iconv knows, such as
// "UTF-8" and "GB18030"). Empty gives empty; an unknown name gives empty. An invalid or
// truncated sequence becomes U+FFFD in the target, as web browsers decode, so the rest is kept.
// The result's capacity exceeds its size by at most 16 KiB. Safe on any thread.
Bytes convert_code_page(std::string_view bytes, std::string_view from, std::string_view to);

}  // namespace rt
