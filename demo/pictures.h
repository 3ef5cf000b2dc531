#pragma once
// Pictures the store serves, drawn on demand: each shows its theme's name and number (and the
// preview's number) in large type on a colourful background, so a person sees which is which.
// Drawn once and kept in memory; the same request gives the same bytes. Safe on any thread.

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

#include "demo/catalogue.h"

namespace demo {

class PictureStore {
 public:
  std::string thumbnail(const Theme& theme);                // 224x288 PNG
  std::string preview(const Theme& theme, int number);      // JPEG; 1-5 242x430, later larger
  std::string placeholder();                                // small grey PNG

 private:
  template <typename Draw>
  std::string cached(const std::string& key, Draw draw);

  std::mutex mutex_;  // also keeps drawing to one thread at a time
  std::map<std::string, std::string> cache_;
  size_t cached_bytes_ = 0;
};

}  // namespace demo
