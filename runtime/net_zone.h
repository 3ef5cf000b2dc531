#pragma once
// Which addresses a read may connect to. A page's links are outside input, and services on
// the user's own machine or network take commands as plain GETs, so a read may connect only
// to an address no more private than the store's own: from a public store to nothing on
// loopback or the private network, from a private store to nothing on loopback; a loopback
// store may read anything. The store's own endpoint (an address its host resolved to, with
// its port) is always allowed. Refused reads fail as any other read does.

#include <sys/socket.h>

#include "runtime/text.h"

namespace rt {

// Makes `address` ("scheme://host[:port]") the store whose zone bounds every later read; its
// host is resolved at the next read, on that read's thread (an unresolvable host counts as
// public). Until a store is registered, reads are not bounded. Any thread.
void register_store_address(const Text& address);

}  // namespace rt

namespace rt::net_zone {

// From the most private to the most public.
enum class Zone { loopback, private_network, public_network };

// Loopback: 127/8, 0/8 (0.0.0.0 reaches this machine), ::1, ::. Private: 10/8, 172.16/12,
// 192.168/16, 169.254/16, 100.64/10, fc00::/7, fe80::/10. IPv4-mapped IPv6 addresses count as
// their IPv4 address. Everything else is public; an address of another family (a local
// socket) counts as loopback.
Zone zone_of(const sockaddr* address);

// A read from a store in `store` may connect to an address in `target`.
inline bool may_reach(Zone store, Zone target) { return target >= store; }

}  // namespace rt::net_zone
