#pragma once
// Holding the fetch layer's connections to the store's zone (see runtime/net_zone.h).

#include <curl/curl.h>

namespace rt::fetch_internal {

// Makes `easy` refuse every connection it would open to an address more private than the
// store's zone, and every request whose link host is such an address written out (or
// localhost), also through a proxy, on a kept-alive connection and after each redirect.
// Resolves the store's host and the environment's proxies when they have changed. The
// thread that reads with `easy`, before it reads.
void guard_connections(CURL* easy);

}  // namespace rt::fetch_internal
