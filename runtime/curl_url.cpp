/*
 * Parses the address once in the constructor and answers later queries from that one result,
 * copying each part into a string before libcurl's buffer is freed.
 */
#include "runtime/curl_url.h"

namespace rt {

CurlUrl::CurlUrl(const std::string& address, unsigned flags)
    : url_(curl_url(), curl_url_cleanup) {
  ok_ = url_ && curl_url_set(url_.get(), CURLUPART_URL, address.c_str(), flags) == CURLUE_OK;
}

std::optional<std::string> CurlUrl::part(CURLUPart which, unsigned flags) const {
  if (!ok_) return std::nullopt;
  char* value = nullptr;
  std::optional<std::string> text;
  if (curl_url_get(url_.get(), which, &value, flags) == CURLUE_OK && value) text = value;
  curl_free(value);
  return text;
}

}  // namespace rt
