#pragma once
// What the connection guard compares with: the registered store and the environment's
// proxies, resolved. Internal to the guard.

#include <sys/socket.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/net_zone.h"

namespace rt::fetch_internal {

// An address (IPv4-mapped IPv6 addresses as IPv4), a port and the address's zone.
struct Endpoint {
  std::string address;  // numeric text; empty for a family other than IPv4 and IPv6
  unsigned port = 0;
  net_zone::Zone zone = net_zone::Zone::loopback;
  bool same_place(const Endpoint& other) const {
    return !address.empty() && address == other.address && port == other.port;
  }
};

Endpoint endpoint_of(const sockaddr* address);

// `host`'s addresses, each with `port`; nothing when it cannot be resolved, or when
// `numeric_only` and it is not an address written out (in any form getaddrinfo reads).
std::vector<Endpoint> resolve(const std::string& host, unsigned port, bool numeric_only);

// An address as libcurl reads it: lower-case host without IPv6 brackets or zone, and the
// port given, or the scheme's when `default_port` (else 0).
struct UrlHost {
  std::string scheme, host;
  unsigned port = 0;
};
bool read_url_host(const std::string& url, bool default_port, UrlHost& out);

struct ZonePolicy {
  bool bounded = false;  // false until a store is registered
  net_zone::Zone zone = net_zone::Zone::loopback;
  UrlHost store_host;
  std::vector<Endpoint> store;    // the store's own endpoints
  std::vector<Endpoint> proxies;  // the environment's proxies, which any read may go through
};

// The policy for reads starting now. Any thread; resolves host names when the store or the
// environment's proxies have changed.
std::shared_ptr<const ZonePolicy> current_zone_policy();

}  // namespace rt::fetch_internal
