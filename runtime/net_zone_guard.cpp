// Refusing connections and requests outside the store's zone, on libcurl's callbacks: the
// socket-open callback sees each address before it is connected to, the pre-request
// callback each request, also on a kept-alive connection and through a proxy.

#include "runtime/net_zone_guard.h"

#include <sys/socket.h>

#include <algorithm>

#include "runtime/net_zone_policy.h"

namespace rt::fetch_internal {
namespace {

using net_zone::may_reach;
using net_zone::Zone;

bool listed(const std::vector<Endpoint>& endpoints, const Endpoint& endpoint) {
  return std::any_of(endpoints.begin(), endpoints.end(),
                     [&](const Endpoint& e) { return e.same_place(endpoint); });
}

// The address connected to: the store's zone allows it, or it is the store's own endpoint
// or a proxy the environment names.
bool peer_allowed(const ZonePolicy& policy, const Endpoint& peer) {
  return may_reach(policy.zone, peer.zone) || listed(policy.store, peer) ||
         listed(policy.proxies, peer);
}

// libcurl answers these names with loopback addresses itself.
bool is_localhost(std::string host) {
  if (!host.empty() && host.back() == '.') host.pop_back();
  const std::string tail = ".localhost";
  return host == "localhost" || (host.size() > tail.size() &&
                                 host.compare(host.size() - tail.size(), tail.size(), tail) == 0);
}

// The host of the address being read (this redirect hop's), when it is an address written
// out or localhost: through a proxy, the connection made here goes to the proxy, which then
// connects to that host for us. A host name is left to the check of the address connected to.
bool link_host_allowed(const ZonePolicy& policy, CURL* easy) {
  char* current = nullptr;
  UrlHost link;
  if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &current) != CURLE_OK || !current ||
      !read_url_host(current, true, link))
    return false;
  if (link.host == policy.store_host.host && link.port == policy.store_host.port) return true;
  if (is_localhost(link.host)) return may_reach(policy.zone, Zone::loopback);
  for (const Endpoint& endpoint : resolve(link.host, link.port, true))
    if (!may_reach(policy.zone, endpoint.zone) && !listed(policy.store, endpoint)) return false;
  return true;
}

bool allowed(CURL* easy, const Endpoint& peer) {
  auto policy = current_zone_policy();
  if (!policy->bounded) return true;
  return !peer.address.empty() && peer_allowed(*policy, peer) && link_host_allowed(*policy, easy);
}

curl_socket_t open_socket(void* easy, curlsocktype purpose, curl_sockaddr* address) {
  try {
    if (purpose != CURLSOCKTYPE_IPCXN ||
        !allowed(static_cast<CURL*>(easy), endpoint_of(&address->addr)))
      return CURL_SOCKET_BAD;
  } catch (...) {
    return CURL_SOCKET_BAD;
  }
  return socket(address->family, address->socktype, address->protocol);
}

int before_request(void* easy, char* primary_ip, char*, int primary_port, int) {
  try {
    auto found = resolve(primary_ip ? primary_ip : "", unsigned(primary_port), true);
    Endpoint peer = found.empty() ? Endpoint{} : found.front();
    return allowed(static_cast<CURL*>(easy), peer) ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
  } catch (...) {
    return CURL_PREREQFUNC_ABORT;
  }
}

}  // namespace

void guard_connections(CURL* easy) {
  current_zone_policy();  // resolves here rather than inside a transfer
  curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, open_socket);
  curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, easy);
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, before_request);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, easy);
}

}  // namespace rt::fetch_internal
