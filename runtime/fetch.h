#pragma once
// Reading resources over HTTP. Synchronous, safe on any thread, never throws, never reports:
// any failure gives an empty byte array.
//
// Rules: only http and https, also after redirects (at most 5); connect time-out 10 s; a read
// that delivers less than 64 bytes per second for 15 s is given up; total time-out 60 s; the
// body is capped at 64 MiB (a larger body gives empty); a status other than 2xx gives empty;
// an empty or malformed address gives empty without any request; compressed bodies are
// accepted. Connections are kept alive and reused per thread. No read connects to an address
// more private than the store's (runtime/net_zone.h).
//
// Each call may be given a deadline: every read of the call then also ends at the deadline
// (its total time-out is the lesser of 60 s and the time left), and a read still open then,
// or not started before it, gives empty.

#include <chrono>
#include <functional>
#include <vector>

#include "runtime/text.h"

namespace rt {

using FetchDeadline = std::chrono::steady_clock::time_point;
inline constexpr FetchDeadline kNoFetchDeadline = FetchDeadline::max();

// The deadline of a group of reads that starts now: as long as one read may take, so that
// the whole group ends within one read's time-out.
FetchDeadline fetch_deadline_from_now();

Bytes fetch_url_bytes(const Text& address, FetchDeadline deadline = kNoFetchDeadline);

// Reads several addresses at the same time (at most 6 connections per host); the results
// stand in the order of the addresses.
std::vector<Bytes> fetch_url_bytes_all(const std::vector<Text>& addresses,
                                       FetchDeadline deadline = kNoFetchDeadline);

// As fetch_url_bytes_all, but hands each result to `in_order(index, body)` on the calling
// thread as soon as it and every result before it have arrived, in index order. At the
// deadline the reads still open are given up and handed over empty. A caller whose reads
// must all run at once may allow more connections per host than 6, up to 12. While reads are
// still under way, `between_steps` (when given) is called on the calling thread at least every
// 10 ms, so the caller can go on with other duties (a window's thread keeps drawing).
inline constexpr int kHostConnections = 6;
inline constexpr int kMostHostConnections = 12;
void fetch_url_bytes_each(const std::vector<Text>& addresses,
                          const std::function<void(size_t index, Bytes body)>& in_order,
                          FetchDeadline deadline = kNoFetchDeadline,
                          int host_connections = kHostConnections,
                          const std::function<void()>& between_steps = {});
// The same without a deadline, at most 6 connections per host.
inline void fetch_url_bytes_each(const std::vector<Text>& addresses,
                                 const std::function<void(size_t index, Bytes body)>& in_order,
                                 const std::function<void()>& between_steps) {
  fetch_url_bytes_each(addresses, in_order, kNoFetchDeadline, kHostConnections, between_steps);
}

// Makes every fetch in progress or started afterwards give up at once (used at shutdown).
void abort_all_fetches();

}  // namespace rt
