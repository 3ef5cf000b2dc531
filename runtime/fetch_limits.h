#pragma once
// The fetching service's limits, adjustable so that tests of time-outs and the size cap
// stay fast. The program itself never changes them.

#include <cstddef>
#include <optional>
#include <string>

#include "runtime/net_zone.h"

namespace rt::fetch_internal {

struct FetchLimits {
  long connect_timeout_ms = 10'000;
  long low_speed_bytes_per_second = 64;  // a read slower than this ...
  long low_speed_seconds = 15;           // ... for this long is given up
  long total_timeout_ms = 60'000;
  size_t max_body_bytes = size_t(64) << 20;
  int max_redirects = 5;
};

FetchLimits fetch_limits();
void set_fetch_limits(const FetchLimits& limits);

// Lifts abort_all_fetches(), so one test process can check it and go on fetching.
void clear_fetch_abort();

// Bounds reads as for a store in `zone` (the store's own endpoint stays allowed), so that a
// loopback store can stand for a public one; nullopt goes back to the zone its host has.
void use_store_zone_for_tests(std::optional<net_zone::Zone> zone);

// The address as it will be requested (blanks, quotes and bytes >= 0x80 percent-encoded),
// or the empty text when it is not an absolute http or https address that may be read.
std::string request_address(const std::string& address);

}  // namespace rt::fetch_internal
