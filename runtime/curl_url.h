#pragma once
// An address as libcurl reads it (its URL parser), so that a check made on the address sees
// exactly what a read of it would reach. Any thread.

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>

namespace rt {

class CurlUrl {
 public:
  // Parses `address` with curl_url_set's `flags` (CURLU_*); ok() is false when it is refused.
  CurlUrl(const std::string& address, unsigned flags);

  bool ok() const { return ok_; }
  // The part with curl_url_get's `flags`, or nothing when the address has none or was refused.
  std::optional<std::string> part(CURLUPart which, unsigned flags = 0) const;

 private:
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url_;
  bool ok_ = false;
};

}  // namespace rt
