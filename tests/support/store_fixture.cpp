#include "tests/support/store_fixture.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace store_test {

namespace {

// One thread per connection, so that kept-alive clients never queue behind each other
// (a fixed pool would make the n+1-th parallel connection wait for an idle one to time
// out). Counting the enqueued tasks counts the accepted connections.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  explicit ConnectionThreads(std::atomic<int>& accepted) : accepted_(accepted) {}

  void enqueue(std::function<void()> fn) override {
    accepted_.fetch_add(1);
    std::lock_guard lock(mutex_);
    reap_finished();
    auto& worker = workers_.emplace_back();
    auto done = worker.done;
    worker.thread = std::thread([fn = std::move(fn), done] {
      fn();
      done->store(true);
    });
  }

  void shutdown() override {
    std::list<Worker> workers;
    {
      std::lock_guard lock(mutex_);
      workers.swap(workers_);
    }
    for (auto& worker : workers) worker.thread.join();
  }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
  };

  void reap_finished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (it->done->load()) {
        it->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::atomic<int>& accepted_;
  std::mutex mutex_;
  std::list<Worker> workers_;
};

bool port_of(int fd, bool peer, uint16_t& port) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size)
                : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  if (rc != 0 || address.sin_family != AF_INET) return false;
  port = ntohs(address.sin_port);
  return true;
}

// The server library hands neither the handler nor us the accepted sockets, so we find
// them among the process's descriptors: connected TCP sockets whose local port is ours.
// remote_port < 0 matches every connection.
void shut_down_connections(int local_port, int remote_port) {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return;
  std::vector<int> fds;
  while (dirent* entry = readdir(dir)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    if (end != entry->d_name && *end == '\0' && fd != dirfd(dir)) fds.push_back(int(fd));
  }
  closedir(dir);
  for (int fd : fds) {
    uint16_t local = 0, remote = 0;
    if (!port_of(fd, false, local) || local != local_port) continue;
    if (!port_of(fd, true, remote)) continue;  // the listening socket
    if (remote_port >= 0 && remote != remote_port) continue;
    shutdown(fd, SHUT_RDWR);
  }
}

// The server library listens with a backlog of 5, so a burst of connections (a detail load
// opens eleven at once) would see some dropped and retried a second later. A second listen()
// on the listening socket only changes its backlog.
void widen_backlog(int local_port) {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == dirfd(dir)) continue;
    uint16_t local = 0, remote = 0;
    if (port_of(int(fd), false, local) && local == local_port && !port_of(int(fd), true, remote))
      listen(int(fd), SOMAXCONN);
  }
  closedir(dir);
}

std::string header_value(const httplib::Headers& headers, const std::string& name) {
  std::string joined;
  auto [first, last] = headers.equal_range(name);
  for (auto it = first; it != last; ++it) {
    if (!joined.empty()) joined += ", ";
    joined += it->second;
  }
  return joined;
}

}  // namespace

struct StoreFixture::Impl {
  httplib::Server server;
  std::thread listener;
  std::atomic<bool> listener_done{false};
  int port = -1;
  std::atomic<int> connections{0};

  mutable std::mutex mutex;
  mutable std::condition_variable changed;  // a request arrived, or stopping was set
  std::map<std::string, Response> routes;
  Response fallback = [] {
    Response r;
    r.status = 404;
    r.content_type = "text/plain";
    return r;
  }();
  std::vector<Request> log;
  bool stopping = false;
  bool held_released = false;

  // Sleeps `ms`, or less when the fixture stops; false when it stops.
  bool pause(int ms) {
    std::unique_lock lock(mutex);
    return !changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping; });
  }

  // Waits until held answers may go; false when the fixture stops.
  bool wait_for_release() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return held_released || stopping; });
    return !stopping;
  }

  bool is_stopping() {
    std::lock_guard lock(mutex);
    return stopping;
  }

  Response record(const httplib::Request& req) {
    Request entry;
    entry.method = req.method;
    entry.target = req.target;
    for (const auto& [name, value] : req.headers)
      if (!entry.headers.count(name)) entry.headers[name] = header_value(req.headers, name);
    std::lock_guard lock(mutex);
    log.push_back(std::move(entry));
    changed.notify_all();
    auto it = routes.find(req.target);
    return it == routes.end() ? fallback : it->second;
  }

  void answer(const httplib::Request& req, httplib::Response& res) {
    Response plan = record(req);
    if (plan.held && !wait_for_release()) return reset(req);
    if (plan.delay_ms > 0 && !pause(plan.delay_ms)) return reset(req);
    if (plan.reset || (plan.stall && plan.body.empty())) {
      if (plan.stall) pause(24 * 3600 * 1000);
      return reset(req);
    }
    res.status = plan.status;
    for (const auto& [name, value] : plan.headers) res.set_header(name, value);
    // A body the client still has to send would be read as the next request.
    if (!req.get_header_value("Content-Length").empty() &&
        req.get_header_value("Content-Length") != "0")
      res.set_header("Connection", "close");

    if (plan.stall) {
      auto body = std::make_shared<std::string>(std::move(plan.body));
      size_t half = body->size() / 2;
      res.set_content_provider(
          body->size(), plan.content_type,
          [this, body, half](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset < half) return sink.write(body->data() + offset, half - offset);
            pause(24 * 3600 * 1000);
            return false;
          });
    } else if (plan.bytes_per_second > 0 && !plan.body.empty()) {
      auto body = std::make_shared<std::string>(std::move(plan.body));
      size_t piece = std::max(1, plan.bytes_per_second / 20);
      int gap_ms = int(1000.0 * double(piece) / plan.bytes_per_second);
      res.set_content_provider(
          body->size(), plan.content_type,
          [this, body, piece, gap_ms](size_t offset, size_t length, httplib::DataSink& sink) {
            if (offset > 0 && !pause(gap_ms)) return false;
            return sink.write(body->data() + offset, std::min(piece, length));
          });
    } else {
      res.set_content(plan.body, plan.content_type);
    }
  }

  void reset(const httplib::Request& req) { shut_down_connections(port, req.remote_port); }
};

StoreFixture::StoreFixture() : impl_(std::make_unique<Impl>()) {
  // A client that vanished must not kill the test with SIGPIPE when we write to it.
  static const bool sigpipe_ignored = [] { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
  (void)sigpipe_ignored;

  Impl* impl = impl_.get();
  auto& server = impl->server;
  server.new_task_queue = [impl] { return new ConnectionThreads(impl->connections); };
  server.set_tcp_nodelay(true);  // headers and body go out as separate writes
  server.set_keep_alive_max_count(1000);
  server.set_keep_alive_timeout(2);
  server.set_read_timeout(2);
  server.set_write_timeout(5);
  server.set_pre_routing_handler([impl](const httplib::Request& req, httplib::Response& res) {
    impl->answer(req, res);
    return httplib::Server::HandlerResponse::Handled;
  });

  impl->port = server.bind_to_any_port("127.0.0.1");
  if (impl->port <= 0) throw std::runtime_error("store fixture: cannot bind to 127.0.0.1");
  widen_backlog(impl->port);
  impl->listener = std::thread([impl] {
    impl->server.listen_after_bind();
    impl->listener_done.store(true);
  });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server.is_running()) {
    if (impl->listener_done.load() || std::chrono::steady_clock::now() > deadline) {
      server.stop();
      impl->listener.join();
      throw std::runtime_error("store fixture: the server did not start");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

StoreFixture::~StoreFixture() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->changed.notify_all();
  impl_->server.stop();
  // Idle kept-alive connections would hold the server for its keep-alive time-out; close
  // them until the server's loop and every connection's thread have ended.
  while (!impl_->listener_done.load()) {
    shut_down_connections(impl_->port, -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  impl_->listener.join();
}

std::string StoreFixture::base_url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port);
}

int StoreFixture::port() const { return impl_->port; }

void StoreFixture::route(const std::string& target, Response response) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[target] = std::move(response);
}

void StoreFixture::set_default(Response response) {
  std::lock_guard lock(impl_->mutex);
  impl_->fallback = std::move(response);
}

void StoreFixture::clear_routes() {
  std::lock_guard lock(impl_->mutex);
  impl_->routes.clear();
  impl_->held_released = false;
}

void StoreFixture::release_held() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->held_released = true;
  }
  impl_->changed.notify_all();
}

std::vector<Request> StoreFixture::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->log;
}

std::vector<std::string> StoreFixture::targets() const {
  std::lock_guard lock(impl_->mutex);
  std::vector<std::string> result;
  for (const auto& request : impl_->log) result.push_back(request.target);
  return result;
}

size_t StoreFixture::request_count() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->log.size();
}

void StoreFixture::clear_log() {
  std::lock_guard lock(impl_->mutex);
  impl_->log.clear();
}

int StoreFixture::connection_count() const { return impl_->connections.load(); }

bool StoreFixture::wait_for_requests(size_t count, int timeout_ms) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                 [&] { return impl_->log.size() >= count; });
}

}  // namespace store_test
