#include "runtime/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "runtime/codepage_impl.h"
#include "runtime/gb18030_tables.h"

namespace rt {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
constexpr size_t kMaxSpareBytes = 16 * 1024;

struct Replacements {
  std::string unmappable, invalid;
};

// One converter per thread per (from, to) pair: iconv_t is not safe to share, and opening one
// costs far more than a conversion of a short text.
class ConverterCache {
 public:
  ~ConverterCache() {
    for (auto& entry : converters_)
      if (entry.second != kNoConverter) iconv_close(entry.second);
  }
  iconv_t get(std::string_view from, std::string_view to) {
    std::string key;
    key.reserve(from.size() + to.size() + 1);
    key.append(from).push_back('\0');
    key.append(to);
    auto found = converters_.find(key);
    if (found != converters_.end()) return found->second;
    iconv_t cd = iconv_open(std::string(to).c_str(), std::string(from).c_str());
    converters_.emplace(std::move(key), cd);  // unknown names are remembered as well
    return cd;
  }
  // What an invalid sequence (U+FFFD) and a character that `to` cannot hold ('?') become in
  // `to`; '?' also stands in for U+FFFD where `to` has no form for it.
  const Replacements& replacements(std::string_view to) {
    std::string key(to);
    auto found = replacements_.find(key);
    if (found != replacements_.end()) return found->second;
    Replacements value{in_target(to, "?", "?"), ""};
    value.invalid = in_target(to, "\xEF\xBF\xBD", value.unmappable);
    return replacements_.emplace(std::move(key), std::move(value)).first->second;
  }

 private:
  std::string in_target(std::string_view to, std::string_view utf8, std::string fallback) {
    iconv_t cd = get("UTF-8", to);
    if (cd == kNoConverter) return fallback;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string in(utf8);
    char out[16];
    char* inp = in.data();
    char* outp = out;
    size_t inleft = in.size(), outleft = sizeof out;
    if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1) || inleft)
      return fallback;
    return std::string(out, outp);
  }

  std::unordered_map<std::string, iconv_t> converters_;
  std::unordered_map<std::string, Replacements> replacements_;
};

ConverterCache& cache() {
  thread_local ConverterCache instance;
  return instance;
}

std::string canonical(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '/') break;  // "//TRANSLIT" and the like do not change the byte layout
    if (c == '-' || c == '_') continue;
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return out;
}

enum class Family { kOther, kUtf8, kGb };

Family family_of(std::string_view name) {
  const std::string c = canonical(name);
  if (c == "UTF8") return Family::kUtf8;
  if (c == "GB18030" || c == "GBK" || c == "CP936") return Family::kGb;
  return Family::kOther;
}

// The growing output of one conversion.
struct Output {
  std::string buffer;
  size_t used = 0;
  void reserve_more(size_t more) {
    if (buffer.size() - used >= more) return;
    size_t size = buffer.size() * 2;
    if (size < used + more) size = used + more;
    buffer.resize(size);
  }
  void append(const char* data, size_t size) {
    reserve_more(size);
    std::memcpy(buffer.data() + used, data, size);
    used += size;
  }
};

// Converts one stretch; invalid input becomes the replacement and the rest goes on.
void convert_stretch(iconv_t cd, const char* data, size_t size, bool utf8_source,
                     const Replacements& replacement, Output& out) {
  char* inp = const_cast<char*>(data);
  size_t inleft = size;
  while (inleft > 0) {
    out.reserve_more(inleft + 16);
    char* outp = out.buffer.data() + out.used;
    size_t outleft = out.buffer.size() - out.used;
    const size_t result = iconv(cd, &inp, &inleft, &outp, &outleft);
    out.used = static_cast<size_t>(outp - out.buffer.data());
    if (result != static_cast<size_t>(-1)) break;
    const int error = errno;
    if (error == E2BIG) {
      out.reserve_more(out.buffer.size() + 64);
      continue;
    }
    if (error != EILSEQ && error != EINVAL) break;
    size_t skip = error == EINVAL ? inleft : 1;  // a truncated tail is one error
    const std::string* stand_in = &replacement.invalid;
    if (utf8_source) {
      const Utf8Sequence seq = utf8_sequence_at(inp, inleft);
      skip = seq.length;
      if (seq.valid) stand_in = &replacement.unmappable;
    }
    out.append(stand_in->data(), stand_in->size());
    inp += skip;
    inleft -= skip;
  }
}

void flush(iconv_t cd, Output& out) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    out.reserve_more(32);
    char* outp = out.buffer.data() + out.used;
    size_t outleft = out.buffer.size() - out.used;
    const size_t result = iconv(cd, nullptr, nullptr, &outp, &outleft);
    out.used = static_cast<size_t>(outp - out.buffer.data());
    if (result != static_cast<size_t>(-1) || errno != E2BIG) return;
    out.reserve_more(out.buffer.size() + 64);
  }
}

// The end of the GB-family stretch that starts at `from` (a byte >= 0x80): whole characters
// up to the next ASCII byte that stands on a character boundary. Trail bytes may lie in the
// ASCII range, so the stretch walks character by character.
size_t gb_stretch_end(const unsigned char* data, size_t size, size_t from) {
  size_t i = from;
  while (i < size && data[i] >= 0x80) {
    const unsigned char lead = data[i];
    size_t length = 1;
    if (lead >= 0x81 && lead <= 0xFE && i + 1 < size)
      length = (data[i + 1] >= 0x30 && data[i + 1] <= 0x39) ? 4 : 2;
    i += length;
  }
  return i < size ? i : size;
}

size_t utf8_stretch_end(const unsigned char* data, size_t size, size_t from) {
  size_t i = from;
  while (i < size && data[i] >= 0x80) ++i;
  return i;
}

bool is_gb18030(std::string_view name) { return canonical(name) == "GB18030"; }

// UTF-8 to GB18030 for one non-ASCII stretch, through the table where it can.
void encode_stretch(const Gb18030Tables& tables, iconv_t cd, const char* data, size_t size,
                    const Replacements& replacement, Output& out) {
  out.reserve_more(size * 2 + 16);
  size_t i = 0;
  while (i < size) {
    const Utf8Sequence seq = utf8_sequence_at(data + i, size - i);
    if (seq.valid && seq.length <= 3) {
      const auto* u = reinterpret_cast<const unsigned char*>(data + i);
      const uint32_t cp = seq.length == 2 ? (u[0] & 0x1Fu) << 6 | (u[1] & 0x3Fu)
                                          : (u[0] & 0x0Fu) << 12 | (u[1] & 0x3Fu) << 6 |
                                                (u[2] & 0x3Fu);
      const size_t written = tables.encode(cp, out.buffer.data() + out.used);
      if (written) {
        out.used += written;
        i += seq.length;
        continue;
      }
    }
    convert_stretch(cd, data + i, seq.length, true, replacement, out);
    out.reserve_more(size * 2 + 16);
    i += seq.length;
  }
}

// GB18030 to UTF-8 for one non-ASCII stretch, through the table where it can.
void decode_stretch(const Gb18030Tables& tables, iconv_t cd, const char* data, size_t size,
                    const Replacements& replacement, Output& out) {
  out.reserve_more(size * 2 + 16);
  const auto* b = reinterpret_cast<const unsigned char*>(data);
  size_t i = 0;
  while (i < size) {
    size_t length = 1;
    uint32_t cp = 0;
    if (b[i] >= 0x81 && b[i] <= 0xFE && i + 1 < size) {
      if (b[i + 1] >= 0x30 && b[i + 1] <= 0x39) {
        length = std::min<size_t>(4, size - i);
        if (length == 4 && b[i + 2] >= 0x81 && b[i + 2] <= 0xFE && b[i + 3] >= 0x30 &&
            b[i + 3] <= 0x39)
          cp = tables.decode_four(Gb18030Tables::linear_index(b + i));
      } else {
        length = 2;
        cp = tables.decode_two(b[i], b[i + 1]);
      }
    }
    if (cp >= 0x80) {
      char* o = out.buffer.data() + out.used;
      if (cp < 0x800) {
        o[0] = static_cast<char>(0xC0 | (cp >> 6));
        o[1] = static_cast<char>(0x80 | (cp & 0x3F));
        out.used += 2;
      } else {
        o[0] = static_cast<char>(0xE0 | (cp >> 12));
        o[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        o[2] = static_cast<char>(0x80 | (cp & 0x3F));
        out.used += 3;
      }
    } else {
      convert_stretch(cd, data + i, length, false, replacement, out);
      out.reserve_more(size * 2 + 16);
    }
    i += length;
  }
}

}  // namespace

size_t ascii_run_length(const char* data, size_t size) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    uint64_t w[4];
    std::memcpy(w, data + i, sizeof w);
    if ((w[0] | w[1] | w[2] | w[3]) & kHighBits) break;
  }
  for (; i + 8 <= size; i += 8) {
    uint64_t w;
    std::memcpy(&w, data + i, sizeof w);
    if (w & kHighBits) return i + static_cast<size_t>(__builtin_ctzll(w & kHighBits) / 8);
  }
  while (i < size && static_cast<unsigned char>(data[i]) < 0x80) ++i;
  return i;
}

Utf8Sequence utf8_sequence_at(const char* data, size_t size) {
  if (size == 0) return {0, false};
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  const unsigned char b = p[0];
  if (b < 0x80) return {1, true};
  size_t need;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  size_t i = 1;
  for (; i <= need; ++i) {
    if (i >= size) return {i, false};
    const unsigned char c = p[i];
    const unsigned char lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
    if (c < lo || c > hi) return {i, false};
  }
  return {i, true};
}

Bytes convert_code_page(std::string_view bytes, std::string_view from, std::string_view to) {
  if (bytes.empty()) return {};
  ConverterCache& converters = cache();
  iconv_t cd = converters.get(from, to);
  if (cd == kNoConverter) return {};
  const Replacements& replacement = converters.replacements(to);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);

  const Family source = family_of(from), target = family_of(to);
  const bool utf8_source = source == Family::kUtf8;
  Output out;
  // Most pages come out about as long as they go in; a longer result grows the buffer.
  out.buffer.resize(bytes.size() + bytes.size() / 8 + 16);

  // ASCII is the same in both families: copy its runs and hand only the rest to iconv.
  const bool ascii_shortcut =
      source != Family::kOther && target != Family::kOther;
  if (!ascii_shortcut) {
    convert_stretch(cd, bytes.data(), bytes.size(), utf8_source, replacement, out);
  } else {
    const bool table_pair = (utf8_source && is_gb18030(to)) ||
                            (is_gb18030(from) && target == Family::kUtf8);
    const Gb18030Tables* tables = table_pair ? gb18030_tables() : nullptr;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    size_t i = 0;
    while (i < size) {
      const size_t run = ascii_run_length(bytes.data() + i, size - i);
      if (run) {
        out.append(bytes.data() + i, run);
        i += run;
        if (i >= size) break;
      }
      const size_t end = utf8_source ? utf8_stretch_end(data, size, i)
                                     : gb_stretch_end(data, size, i);
      if (tables && utf8_source)
        encode_stretch(*tables, cd, bytes.data() + i, end - i, replacement, out);
      else if (tables)
        decode_stretch(*tables, cd, bytes.data() + i, end - i, replacement, out);
      else
        convert_stretch(cd, bytes.data() + i, end - i, utf8_source, replacement, out);
      i = end;
    }
  }
  flush(cd, out);
  out.buffer.resize(out.used);
  // The buffer runs ahead of the output (an eighth more than the input to start with, doubled
  // when short): what the result does not use goes back, unless too little to be worth a copy.
  if (out.buffer.capacity() - out.buffer.size() > kMaxSpareBytes) out.buffer.shrink_to_fit();
  return std::move(out.buffer);
}

std::string to_utf8(std::string_view system_text) {
  return convert_code_page(system_text, "GB18030", "UTF-8");
}

Text from_utf8(std::string_view utf8) { return convert_code_page(utf8, "UTF-8", "GB18030"); }

}  // namespace rt
