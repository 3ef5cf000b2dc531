#include "resources/pictures.h"

#include <array>
#include <cstddef>

namespace res {
namespace embedded {
// Defined in the source generated from resources/pictures/: backgrounds 1-6, then buttons 1-8.
extern const unsigned char* const picture_data[14];
extern const std::size_t picture_size[14];
}  // namespace embedded

namespace {

constexpr int background_count = 6;
constexpr int button_count = 8;

// Built once, on first use (thread-safe), and never changed after: callers keep references.
const std::array<rt::Bytes, background_count + button_count>& all_pictures() {
  static const auto pictures = [] {
    std::array<rt::Bytes, background_count + button_count> out;
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i].assign(reinterpret_cast<const char*>(embedded::picture_data[i]), embedded::picture_size[i]);
    return out;
  }();
  return pictures;
}

const rt::Bytes& empty() {
  static const rt::Bytes none;
  return none;
}

}  // namespace

const rt::Bytes& builtin_background(int number) {
  if (number < 1 || number > background_count) return empty();
  return all_pictures()[number - 1];
}

const rt::Bytes& builtin_button_picture(int number) {
  if (number < 1 || number > button_count) return empty();
  return all_pictures()[background_count + number - 1];
}

}  // namespace res
