#pragma once
// What the demo store answers: one request target (path and "?query", as requested) and the
// Host header in, one reply out. No network here; the server wraps it.

#include <string>
#include <utility>
#include <vector>

#include "demo/catalogue.h"
#include "demo/pictures.h"

namespace demo {

struct Reply {
  int status = 404;
  std::string body;
  std::string content_type = "text/html; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
};

class Store {
 public:
  explicit Store(int port) : port_(port) {}
  Reply answer(const std::string& target, const std::string& host);

 private:
  std::string origin(const std::string& host) const;
  Reply listing(const std::string& query, const std::string& host) const;
  Reply detail(const std::string& rest, const std::string& host) const;
  Reply picture(const std::string& rest);
  Reply download(const std::string& rest) const;

  int port_;
  Catalogue catalogue_;
  PictureStore pictures_;
};

}  // namespace demo
