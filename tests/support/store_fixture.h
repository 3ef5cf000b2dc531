#pragma once
// The tests' store: an HTTP server on 127.0.0.1 with a port the system picks, routes set by
// each test, a log of the requests it received and a count of the connections it accepted.
// Starts in the constructor (ready when it returns) and stops cleanly within a second.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace store_test {

struct Response {
  int status = 200;
  std::string body;
  std::string content_type = "text/html; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;  // extra headers (e.g. Location)
  int delay_ms = 0;          // waits this long before answering
  int bytes_per_second = 0;  // > 0: the body is sent slowly, at about this rate
  bool stall = false;        // sends the headers and half the body, then sends nothing more
  bool reset = false;        // closes the connection without an answer
  bool held = false;         // answers only once release_held() has been called
};

struct Request {
  std::string method;
  std::string target;  // path and, when there is one, "?" and the query, as requested
  std::map<std::string, std::string> headers;
};

class StoreFixture {
 public:
  StoreFixture();
  ~StoreFixture();
  StoreFixture(const StoreFixture&) = delete;
  StoreFixture& operator=(const StoreFixture&) = delete;

  // "http://127.0.0.1:PORT", no trailing slash.
  std::string base_url() const;
  int port() const;

  // Answers `target` (path plus "?query", exactly as requested) with `response`.
  void route(const std::string& target, Response response);
  // The answer for targets without a route (by default 404 with an empty body).
  void set_default(Response response);
  void clear_routes();  // also holds held answers again
  // Lets every held answer go, those waiting and those to come (until clear_routes).
  void release_held();

  std::vector<Request> requests() const;
  std::vector<std::string> targets() const;  // the requests' targets, in arrival order
  size_t request_count() const;
  void clear_log();
  int connection_count() const;
  // Waits until at least `count` requests have arrived; false on time-out.
  bool wait_for_requests(size_t count, int timeout_ms) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace store_test
