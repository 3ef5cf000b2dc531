#include "shared/store_link.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Where an address leads, as libcurl reads it.
struct Origin {
  bool readable = false;
  bool has_login = false;
  std::string scheme, host, port;
};

Origin origin_of(const std::string& address) {
  Origin origin;
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
  // Blanks stand in a link as the page has them; libcurl refuses them unless told.
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_ALLOW_SPACE) !=
                  CURLUE_OK)
    return origin;
  const auto part = [&](CURLUPart which, unsigned flags, std::string& out) {
    char* value = nullptr;
    const bool present = curl_url_get(url.get(), which, &value, flags) == CURLUE_OK && value;
    if (present) out = value;
    curl_free(value);
    return present;
  };
  std::string login;
  origin.has_login = part(CURLUPART_USER, 0, login) || part(CURLUPART_PASSWORD, 0, login) ||
                     part(CURLUPART_OPTIONS, 0, login);
  origin.readable = part(CURLUPART_SCHEME, 0, origin.scheme) &&
                    part(CURLUPART_HOST, 0, origin.host) &&
                    part(CURLUPART_PORT, CURLU_DEFAULT_PORT, origin.port);
  return origin;
}

bool has_control_character(const rt::Text& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace

rt::Text store_address(const rt::Text& base, const rt::Text& link) {
  if (link.empty() || has_control_character(link)) return base;
  const rt::Text address = base + link;
  const Origin store = origin_of(base), target = origin_of(address);
  const bool web = target.scheme == "http" || target.scheme == "https";
  const bool same_site = store.readable && target.readable && !target.has_login && web &&
                         target.scheme == store.scheme && target.host == store.host &&
                         target.port == store.port;
  return same_site ? address : base;
}
