// The registered store and the environment's proxies, resolved once for each change.

#include "runtime/net_zone_policy.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "runtime/curl_url.h"
#include "runtime/fetch_limits.h"

namespace rt::fetch_internal {
namespace {

using net_zone::Zone;

// The proxies libcurl may take from the environment (a superset: it reads some of these
// only for one scheme).
std::string proxy_settings() {
  std::string settings;
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    const char* value = std::getenv(name);
    settings += value ? value : "";
    settings += '\n';
  }
  return settings;
}

std::vector<Endpoint> proxy_endpoints(const std::string& settings) {
  std::vector<Endpoint> endpoints;
  size_t begin = 0;
  for (size_t end; (end = settings.find('\n', begin)) != std::string::npos; begin = end + 1) {
    UrlHost proxy;
    if (end == begin || !read_url_host(settings.substr(begin, end - begin), false, proxy))
      continue;
    // libcurl's default proxy ports.
    if (proxy.port == 0) proxy.port = proxy.scheme == "https" ? 443 : 1080;
    // A proxy name may have several addresses, and a connection may go to any of them, so all are
    // listed.
    auto found = resolve(proxy.host, proxy.port, false);
    endpoints.insert(endpoints.end(), found.begin(), found.end());
  }
  return endpoints;
}

// What resolving the registered address gave. An address that cannot be read or resolved leaves no
// endpoints and the zone at public_network.
struct StoreSide {
  UrlHost host;
  std::vector<Endpoint> endpoints;
  Zone zone = Zone::public_network;
};

StoreSide resolve_store(const std::string& address) {
  StoreSide side;
  if (!read_url_host(address, true, side.host)) return side;
  side.endpoints = resolve(side.host.host, side.host.port, false);
  // With several answers, the most public one bounds the reads.
  if (!side.endpoints.empty()) {
    side.zone = Zone::loopback;
    for (const auto& endpoint : side.endpoints) side.zone = std::max(side.zone, endpoint.zone);
  }
  return side;
}

// Guarded by g_mutex. `policy` is built from the other fields, so whoever changes one of them
// resets it or replaces it under the same lock.
struct State {
  std::optional<std::string> store_address;
  std::optional<StoreSide> store;  // resolved at the first read after registration
  std::optional<Zone> zone_for_tests;
  std::optional<std::string> proxies_read;  // the settings `proxies` were resolved for
  std::vector<Endpoint> proxies;
  std::shared_ptr<const ZonePolicy> policy;
};

std::mutex g_mutex;
State g_state;

}  // namespace

// The structures are copied out with memcpy because a plain sockaddr pointer promises neither
// their type nor their alignment.
Endpoint endpoint_of(const sockaddr* address) {
  Endpoint endpoint;
  endpoint.zone = net_zone::zone_of(address);
  char text[INET6_ADDRSTRLEN] = {};
  if (address->sa_family == AF_INET) {
    sockaddr_in v4;
    std::memcpy(&v4, address, sizeof v4);
    if (inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text)) endpoint.address = text;
    endpoint.port = ntohs(v4.sin_port);
  } else if (address->sa_family == AF_INET6) {
    sockaddr_in6 v6;
    std::memcpy(&v6, address, sizeof v6);
    const bool mapped = IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr);
    if (mapped ? inet_ntop(AF_INET, &v6.sin6_addr.s6_addr[12], text, sizeof text)
               : inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text))
      endpoint.address = text;
    endpoint.port = ntohs(v6.sin6_port);
  }
  return endpoint;
}

std::vector<Endpoint> resolve(const std::string& host, unsigned port, bool numeric_only) {
  std::vector<Endpoint> endpoints;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // One socket type, or getaddrinfo would list each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = numeric_only ? AI_NUMERICHOST : 0;
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return endpoints;
  for (addrinfo* entry = found; entry; entry = entry->ai_next) {
    Endpoint endpoint = endpoint_of(entry->ai_addr);
    // No service was passed to getaddrinfo, so the entry carries no useful port and the caller's
    // is put in.
    endpoint.port = port;
    if (!endpoint.address.empty()) endpoints.push_back(std::move(endpoint));
  }
  freeaddrinfo(found);
  return endpoints;
}

bool read_url_host(const std::string& url, bool default_port, UrlHost& out) {
  const CurlUrl parsed(url, CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME);
  if (!parsed.ok()) return false;
  out.scheme = parsed.part(CURLUPART_SCHEME).value_or("");
  out.host = parsed.part(CURLUPART_HOST).value_or("");
  // "[::1]" has its closing bracket at index 4, so three characters from index 1 are kept: "::1".
  // This is the form getaddrinfo reads.
  if (out.host.size() > 1 && out.host.front() == '[') {
    out.host = out.host.substr(1, out.host.find_first_of("]%") - 1);
  }
  // Hosts are later compared as plain strings, so case must not matter. The cast keeps bytes above
  // 0x7f from reaching tolower as negative numbers.
  for (char& c : out.host) c = char(std::tolower(static_cast<unsigned char>(c)));
  const std::string port =
      parsed.part(CURLUPART_PORT, default_port ? CURLU_DEFAULT_PORT : 0).value_or("");
  out.port = port.empty() ? 0 : unsigned(std::strtoul(port.c_str(), nullptr, 10));
  return !out.host.empty();
}

// Host names are resolved with the lock held, so threads arriving meanwhile wait for that result
// instead of looking it up again.
std::shared_ptr<const ZonePolicy> current_zone_policy() {
  const std::string proxies = proxy_settings();
  std::lock_guard lock(g_mutex);
  State& state = g_state;
  // On the first call `proxies_read` holds no value, which differs even from settings that are all
  // empty.
  if (state.policy && state.proxies_read == proxies && (state.store || !state.store_address))
    return state.policy;
  if (state.store_address && !state.store) state.store = resolve_store(*state.store_address);
  if (state.proxies_read != proxies) {
    state.proxies_read = proxies;
    state.proxies = proxy_endpoints(proxies);
  }
  // A new object each time: policies already handed out are shared with running reads and must not
  // change under them.
  auto policy = std::make_shared<ZonePolicy>();
  if (state.store) {
    policy->bounded = true;
    policy->zone = state.zone_for_tests.value_or(state.store->zone);
    policy->store_host = state.store->host;
    policy->store = state.store->endpoints;
  }
  policy->proxies = state.proxies;
  state.policy = policy;
  return policy;
}

// Replaces only the zone, and only once a store is registered; the resolved endpoints are kept. No
// value brings the resolved zone back.
void use_store_zone_for_tests(std::optional<Zone> zone) {
  std::lock_guard lock(g_mutex);
  g_state.zone_for_tests = zone;
  g_state.policy.reset();
}

}  // namespace rt::fetch_internal

namespace rt {

// Does no lookup itself. Dropping `store` makes the next current_zone_policy resolve again, even
// for the same address.
void register_store_address(const Text& address) {
  std::lock_guard lock(fetch_internal::g_mutex);
  auto& state = fetch_internal::g_state;
  state.store_address = address;
  state.store.reset();
  state.policy.reset();
}

}  // namespace rt
