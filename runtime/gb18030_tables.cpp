/*
 * Fills both lookup directions by asking iconv about one character or code at a time. An entry
 * that iconv does not convert to the expected form stays 0, which tells the reader to fall back to
 * iconv. The first call of gb18030_tables does all this work; later calls only read the result.
 */
#include "runtime/gb18030_tables.h"

namespace rt {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

size_t convert_one(iconv_t cd, const char* in, size_t size, char* out, size_t room) {
  // Puts the converter back in its initial state, so a failed earlier conversion cannot affect
  // this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* inp = const_cast<char*>(in);
  char* outp = out;
  size_t inleft = size, outleft = room;
  // Input left over counts as failure too, so a non-zero result means the whole character was
  // converted.
  if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1) || inleft) return 0;
  return static_cast<size_t>(outp - out);
}

// The code point of one UTF-8 character of two or three bytes (ASCII and others: 0).
uint16_t bmp_of(const char* utf8, size_t length) {
  const auto* u = reinterpret_cast<const unsigned char*>(utf8);
  if (length == 2) return static_cast<uint16_t>((u[0] & 0x1F) << 6 | (u[1] & 0x3F));
  if (length == 3)
    return static_cast<uint16_t>((u[0] & 0x0F) << 12 | (u[1] & 0x3F) << 6 | (u[2] & 0x3F));
  return 0;
}

}  // namespace

Gb18030Tables::Gb18030Tables() {
  iconv_t encode = iconv_open("GB18030", "UTF-8");
  iconv_t decode = iconv_open("UTF-8", "GB18030");
  if (encode != kNoConverter && decode != kNoConverter) {
    build_encoding(encode);
    build_decoding(decode);
    ready_ = true;
  }
  // Either open may have failed alone, so each converter is closed on its own check.
  if (encode != kNoConverter) iconv_close(encode);
  if (decode != kNoConverter) iconv_close(decode);
}

void Gb18030Tables::build_encoding(iconv_t cd) {
  for (uint32_t cp = 0x80; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    // Three-byte UTF-8 form: U+4E2D gives E4 B8 AD. Below U+0800 the first two bytes are
    // overwritten with the two-byte form.
    char in[3] = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                  static_cast<char>(0x80 | (cp & 0x3F))};
    if (cp < 0x800) {
      in[0] = static_cast<char>(0xC0 | (cp >> 6));
      in[1] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    char out[8];
    const size_t length = convert_one(cd, in, cp < 0x800 ? 2 : 3, out, sizeof out);
    if (length != 2 && length != 4) continue;
    std::memcpy(&encoded_[cp], out, 4);
    encoded_length_[cp] = static_cast<uint8_t>(length);
  }
}

void Gb18030Tables::build_decoding(iconv_t cd) {
  unsigned char code[4];
  char out[8];
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      code[0] = static_cast<unsigned char>(lead);
      code[1] = static_cast<unsigned char>(trail);
      // Each lead byte owns a row of 256 entries, so the trail byte is the column without any
      // offset.
      two_byte_[(lead - 0x81) * 256 + trail] =
          bmp_of(out, convert_one(cd, reinterpret_cast<char*>(code), 2, out, sizeof out));
    }
  // Inverse of linear_index: the bytes are digits with 10, 126 and 10 values after the first. The
  // last index, 39419, gives 84 31 A4 39.
  for (size_t linear = 0; linear < kFourByteBmp; ++linear) {
    code[0] = static_cast<unsigned char>(0x81 + linear / 12600);
    code[1] = static_cast<unsigned char>(0x30 + linear / 1260 % 10);
    code[2] = static_cast<unsigned char>(0x81 + linear / 10 % 126);
    code[3] = static_cast<unsigned char>(0x30 + linear % 10);
    four_byte_[linear] =
        bmp_of(out, convert_one(cd, reinterpret_cast<char*>(code), 4, out, sizeof out));
  }
}

const Gb18030Tables* gb18030_tables() {
  // A failed build is kept as well, so every later call then returns nullptr without trying again.
  static const auto* tables = new Gb18030Tables;  // kept for the whole process
  return tables->ready() ? tables : nullptr;
}

}  // namespace rt
