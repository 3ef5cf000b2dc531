// Classifying addresses into zones.

#include "runtime/net_zone.h"

#include <netinet/in.h>

#include <cstdint>
#include <cstring>

namespace rt::net_zone {
namespace {

// `address` in host byte order.
Zone zone_of_v4(uint32_t address) {
  auto in = [address](uint32_t network, int bits) {
    return (address >> (32 - bits)) == (network >> (32 - bits));
  };
  if (in(0x7F000000, 8) || in(0x00000000, 8)) return Zone::loopback;
  if (in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16) || in(0xA9FE0000, 16) ||
      in(0x64400000, 10))
    return Zone::private_network;
  return Zone::public_network;
}

Zone zone_of_v6(const unsigned char (&a)[16]) {
  static const unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  if (std::memcmp(a, kMappedPrefix, 12) == 0)
    return zone_of_v4(uint32_t(a[12]) << 24 | uint32_t(a[13]) << 16 | uint32_t(a[14]) << 8 | a[15]);
  static const unsigned char kZero[15] = {};
  if (std::memcmp(a, kZero, 15) == 0 && (a[15] == 0 || a[15] == 1)) return Zone::loopback;
  if ((a[0] & 0xFE) == 0xFC) return Zone::private_network;                 // fc00::/7
  // The mask keeps the top two bits of the second byte, so fe80 to febf match.
  if (a[0] == 0xFE && (a[1] & 0xC0) == 0x80) return Zone::private_network;  // fe80::/10
  return Zone::public_network;
}

}  // namespace

Zone zone_of(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    sockaddr_in v4;
    std::memcpy(&v4, address, sizeof v4);
    return zone_of_v4(ntohl(v4.sin_addr.s_addr));
  }
  if (address->sa_family == AF_INET6) {
    sockaddr_in6 v6;
    std::memcpy(&v6, address, sizeof v6);
    return zone_of_v6(v6.sin6_addr.s6_addr);
  }
  // The most private zone is the strict choice here: may_reach then admits only a loopback store.
  return Zone::loopback;
}

}  // namespace rt::net_zone
