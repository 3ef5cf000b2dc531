#pragma once
// Lookup tables between UTF-8 (BMP) and GB18030 for the code-page converter, built once from
// iconv itself so that they give exactly what iconv gives. Pages are mostly ASCII with short
// stretches of Chinese, and one iconv call per stretch would cost more than the whole rest of
// the conversion. Safe on any thread once built.

#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rt {

class Gb18030Tables {
 public:
  static constexpr size_t kFourByteBmp = 39420;  // four-byte codes below U+10000

  Gb18030Tables();
  bool ready() const { return ready_; }

  // The GB18030 bytes of a BMP code point at `out`; 0 when iconv should handle it.
  size_t encode(uint32_t code_point, char* out) const {
    const size_t length = encoded_length_[code_point];
    std::memcpy(out, &encoded_[code_point], 4);
    return length;
  }
  // The code point of a two-byte or four-byte code; 0 when iconv should handle it.
  uint16_t decode_two(unsigned char lead, unsigned char trail) const {
    return two_byte_[(lead - 0x81u) * 256u + trail];
  }
  uint16_t decode_four(size_t linear) const {
    return linear < kFourByteBmp ? four_byte_[linear] : 0;
  }
  static size_t linear_index(const unsigned char* b) {
    return (b[0] - 0x81u) * 12600u + (b[1] - 0x30u) * 1260u + (b[2] - 0x81u) * 10u +
           (b[3] - 0x30u);
  }

 private:
  void build_encoding(iconv_t cd);
  void build_decoding(iconv_t cd);

  bool ready_ = false;
  uint32_t encoded_[0x10000] = {};
  uint8_t encoded_length_[0x10000] = {};
  uint16_t two_byte_[126 * 256] = {};
  uint16_t four_byte_[kFourByteBmp] = {};
};

// The tables, built on first use and kept for the whole process; nullptr when iconv cannot
// convert between UTF-8 and GB18030. Any thread.
const Gb18030Tables* gb18030_tables();

}  // namespace rt
