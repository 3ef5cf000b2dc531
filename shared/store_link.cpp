/*
 * Appends a page's link to the store's address and keeps the result only if libcurl parses both to
 * the same scheme, host and port. Comparing parsed parts catches a link that alters the host once
 * appended: base host "shop" with link ".other/x" reads as host "shop.other", so the base comes
 * back alone.
 */
#include "shared/store_link.h"

#include <algorithm>
#include <string>

#include "runtime/curl_url.h"

namespace {

// Where an address leads, as libcurl reads it.
struct Origin {
  bool readable = false;
  bool has_login = false;
  std::string scheme, host, port;
};

// An address that libcurl rejects gives the default Origin, whose readable is false.
Origin origin_of(const std::string& address) {
  Origin origin;
  // Blanks stand in a link as the page has them; libcurl refuses them unless told.
  const rt::CurlUrl url(address, CURLU_ALLOW_SPACE);
  if (!url.ok()) return origin;
  origin.has_login = url.part(CURLUPART_USER) || url.part(CURLUPART_PASSWORD) ||
                     url.part(CURLUPART_OPTIONS);
  // CURLU_DEFAULT_PORT fills in a port the address omits, so http without a port equals http with
  // port 80.
  const auto scheme = url.part(CURLUPART_SCHEME), host = url.part(CURLUPART_HOST),
             port = url.part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  origin.readable = scheme && host && port;
  if (origin.readable) origin.scheme = *scheme, origin.host = *host, origin.port = *port;
  return origin;
}

bool has_control_character(const rt::Text& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, bytes from 0x80 would be negative and pass as below 0x20 without this
    // cast.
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
