// Which addresses may be read, and how they go on the wire.
//
// Addresses come from pages as they stand (GB18030 bytes). Blanks, quotes and bytes >= 0x80
// are percent-encoded byte for byte (the server decodes them to the same bytes); control
// characters, a missing or foreign scheme, a missing or odd host and user information
// make the address unreadable. The host is checked by our own parse and again by
// libcurl's, so that no link can ever reach a host or scheme other than the one it names.

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "runtime/curl_url.h"
#include "runtime/fetch_limits.h"

namespace rt::fetch_internal {
namespace {

constexpr size_t kMaxAddressBytes = 8000;  // what common servers accept in a request line

std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = char(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

bool is_host_char(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_';
}

bool valid_port(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  if (!std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
    return false;
  long value = std::stol(std::string(port));
  return value >= 1 && value <= 65535;
}

// The host (lower case, IPv6 literals with their brackets), or empty when the authority
// is not a plain host with an optional port.
std::string host_of(std::string_view authority) {
  std::string_view host = authority, port;
  bool has_port = false;
  if (!authority.empty() && authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos || close < 2) return {};
    std::string_view inside = authority.substr(1, close - 1);
    if (!std::all_of(inside.begin(), inside.end(), [](unsigned char c) {
          return std::isxdigit(c) || c == ':' || c == '.';
        }))
      return {};
    host = authority.substr(0, close + 1);
    std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return {};
      has_port = true;
      port = rest.substr(1);
    }
  } else {
    size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      has_port = true;
      port = authority.substr(colon + 1);
    }
    if (host.empty() || !std::all_of(host.begin(), host.end(), is_host_char)) return {};
  }
  if (has_port && !valid_port(port)) return {};
  return lower(host);
}

bool needs_encoding(unsigned char c) {
  return c >= 0x80 || c == ' ' || std::string_view("\"<>\\^`{|}").find(char(c)) !=
                                       std::string_view::npos;
}

// libcurl's own reading of the address must name the same scheme and host as ours.
bool curl_agrees(const std::string& address, const std::string& scheme, const std::string& host) {
  const CurlUrl url(address, 0);
  return url.ok() && lower(url.part(CURLUPART_SCHEME).value_or("")) == scheme &&
         lower(url.part(CURLUPART_HOST).value_or("")) == host;
}

}  // namespace

std::string request_address(const std::string& address) {
  if (address.empty() || address.size() > kMaxAddressBytes) return {};
  size_t separator = address.find("://");
  if (separator == std::string::npos) return {};
  std::string scheme = lower(std::string_view(address).substr(0, separator));
  if (scheme != "http" && scheme != "https") return {};

  size_t authority_begin = separator + 3;
  size_t authority_end = address.find_first_of("/?#", authority_begin);
  if (authority_end == std::string::npos) authority_end = address.size();
  std::string host = host_of(
      std::string_view(address).substr(authority_begin, authority_end - authority_begin));
  if (host.empty()) return {};

  std::string result = scheme + "://" + address.substr(authority_begin, authority_end - authority_begin);
  static const char kHex[] = "0123456789ABCDEF";
  for (size_t i = authority_end; i < address.size(); ++i) {
    auto c = static_cast<unsigned char>(address[i]);
    if (c < 0x20 || c == 0x7f) return {};
    if (needs_encoding(c)) {
      result += '%';
      result += kHex[c >> 4];
      result += kHex[c & 15];
    } else {
      result += char(c);
    }
  }
  return curl_agrees(result, scheme, host) ? result : std::string();
}

}  // namespace rt::fetch_internal
