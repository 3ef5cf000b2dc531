// Fetching over HTTP on libcurl: one easy handle and one multi handle per thread, each
// keeping its own connections alive (libcurl's connection cache must not be shared
// between threads).

#include "runtime/fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>
#include <mutex>

#include "runtime/fetch_limits.h"
#include "runtime/net_zone_guard.h"

namespace rt {
namespace fetch_internal {
namespace {

std::atomic<bool> g_abort{false};
std::mutex g_limits_mutex;
FetchLimits g_limits;

constexpr const char* kUserAgent = "Mozilla/5.0 (X11; Linux x86_64) ThemeBrowser/1.0";
constexpr long kMaxHostConnections = kHostConnections;
constexpr long kKeptConnections = 3 * kMaxHostConnections;
static_assert(kKeptConnections >= kMostHostConnections);
constexpr size_t kSpareHandles = 12;

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // A peer closing a connection we write to must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
  });
}

struct Transfer {
  Bytes body;
  size_t cap = 0;
  bool too_large = false;
};

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  size_t length = size * count;
  // Content-Length is checked by libcurl; a body without one (or a compressed one) is
  // capped here, on the bytes we would keep.
  if (length > transfer->cap - transfer->body.size()) {
    transfer->too_large = true;
    return 0;
  }
  transfer->body.append(data, length);
  return length;
}

int on_progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return g_abort.load(std::memory_order_relaxed) ? 1 : 0;
}

void prepare(CURL* easy, const std::string& url, Transfer& transfer, const FetchLimits& limits) {
  transfer.cap = limits.max_body_bytes;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(limits.max_redirects));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_timeout_ms);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.total_timeout_ms);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes_per_second);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limits.low_speed_seconds);
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.max_body_bytes));
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  guard_connections(easy);
}

// The milliseconds left until `deadline` (at least 1 when any time is left), or 0 when it has
// passed; -1 without a deadline.
long ms_left(FetchDeadline deadline) {
  if (deadline == kNoFetchDeadline) return -1;
  const auto left = deadline - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  return long(std::max<std::chrono::milliseconds::rep>(
      1, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
}

// The limits of a read that must end by `deadline`; false when no time is left for it.
bool limit_to(FetchDeadline deadline, FetchLimits& limits) {
  const long left = ms_left(deadline);
  if (left < 0) return true;
  if (left == 0) return false;
  if (limits.total_timeout_ms <= 0 || limits.total_timeout_ms > left)
    limits.total_timeout_ms = left;
  return true;
}

Bytes result_of(CURL* easy, CURLcode code, Transfer& transfer) {
  if (code != CURLE_OK || transfer.too_large || g_abort.load()) return {};
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) return {};
  return std::move(transfer.body);
}

CURLM* new_multi() {
  CURLM* multi = curl_multi_init();
  if (!multi) return nullptr;
  curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxHostConnections);
  // By default the cache holds four connections per easy handle still added, so it would
  // shrink, and close connections, as the transfers of a batch finish.
  curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, kKeptConnections);
  return multi;
}

// This thread's handles, freed when the thread ends.
struct ThreadHandles {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  bool multi_busy = false;
  std::vector<CURL*> spare;  // easy handles for the multi handle, reused

  ~ThreadHandles() {
    for (CURL* handle : spare) curl_easy_cleanup(handle);
    if (multi) curl_multi_cleanup(multi);
    if (easy) curl_easy_cleanup(easy);
  }

  CURL* take_spare() {
    if (spare.empty()) return curl_easy_init();
    CURL* handle = spare.back();
    spare.pop_back();
    return handle;
  }

  void give_back(CURL* handle) {
    if (spare.size() < kSpareHandles)
      spare.push_back(handle);
    else
      curl_easy_cleanup(handle);
  }
};

thread_local ThreadHandles t_handles;

// The several reads of one call on the multi handle. A nested call (from `in_order`) gets
// a multi handle of its own, or it would see this call's transfers finish.
class Batch {
 public:
  explicit Batch(int host_connections) {
    if (!t_handles.multi_busy) {
      if (!t_handles.multi) t_handles.multi = new_multi();
      multi_ = t_handles.multi;
      owns_flag_ = multi_ != nullptr;
      if (owns_flag_) t_handles.multi_busy = true;
    } else {
      multi_ = own_ = new_multi();
    }
    if (multi_)
      curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS,
                        long(std::clamp(host_connections, 1, kMostHostConnections)));
  }

  ~Batch() {
    for (auto& job : jobs_)
      if (job->easy) release(*job);
    if (own_) curl_multi_cleanup(own_);
    if (owns_flag_) t_handles.multi_busy = false;
  }

  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  bool usable() const { return multi_ != nullptr; }

  bool add(size_t index, const std::string& url, const FetchLimits& limits) {
    auto job = std::make_unique<Job>();
    job->index = index;
    job->easy = t_handles.take_spare();
    if (!job->easy) return false;
    prepare(job->easy, url, job->transfer, limits);
    curl_easy_setopt(job->easy, CURLOPT_PRIVATE, job.get());
    if (curl_multi_add_handle(multi_, job->easy) != CURLM_OK) {
      t_handles.give_back(job->easy);
      return false;
    }
    jobs_.push_back(std::move(job));
    ++running_;
    return true;
  }

  size_t running() const { return running_; }

  // Drives the transfers a little; `done(index, body)` for each one that has ended.
  template <typename Done>
  bool step(Done&& done) {
    int still_running = 0;
    if (curl_multi_perform(multi_, &still_running) != CURLM_OK) return false;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      Job* job = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &job);
      if (!job) continue;
      Bytes body = result_of(job->easy, message->data.result, job->transfer);
      release(*job);
      --running_;
      done(job->index, std::move(body));
    }
    return true;
  }

  void wait(int timeout_ms) { curl_multi_poll(multi_, nullptr, 0, timeout_ms, nullptr); }

 private:
  struct Job {
    size_t index = 0;
    CURL* easy = nullptr;
    Transfer transfer;
  };

  void release(Job& job) {
    curl_multi_remove_handle(multi_, job.easy);
    t_handles.give_back(job.easy);
    job.easy = nullptr;
  }

  CURLM* multi_ = nullptr;
  CURLM* own_ = nullptr;
  bool owns_flag_ = false;
  std::vector<std::unique_ptr<Job>> jobs_;
  size_t running_ = 0;
};

}  // namespace

FetchLimits fetch_limits() {
  std::lock_guard lock(g_limits_mutex);
  return g_limits;
}

void set_fetch_limits(const FetchLimits& limits) {
  std::lock_guard lock(g_limits_mutex);
  g_limits = limits;
}

void clear_fetch_abort() { g_abort.store(false); }

}  // namespace fetch_internal

using namespace fetch_internal;

namespace {

// The bodies of one call, handed over in the order of their addresses: each as soon as it
// and every one before it are there.
class InOrder {
 public:
  InOrder(size_t count, const std::function<void(size_t index, Bytes body)>& in_order)
      : results_(count), ready_(count, 0), in_order_(in_order) {}

  void arrived(size_t index, Bytes body) {
    results_[index] = std::move(body);
    ready_[index] = 1;
  }
  // An address that is not read gives an empty body.
  void skip(size_t index) { ready_[index] = 1; }
  void hand_over() {
    while (next_ < ready_.size() && ready_[next_]) {
      size_t index = next_++;
      in_order_(index, std::move(results_[index]));
    }
  }
  // Whatever did not arrive (an abort, the deadline, a failing multi handle) is empty.
  void finish() {
    for (size_t i = next_; i < ready_.size(); ++i) {
      if (!ready_[i]) results_[i].clear();
      ready_[i] = 1;
    }
    hand_over();
  }

 private:
  std::vector<Bytes> results_;
  std::vector<char> ready_;
  size_t next_ = 0;
  const std::function<void(size_t index, Bytes body)>& in_order_;
};

// Adds every address that may be read while time is left before `deadline`.
void add_all(Batch& batch, const std::vector<Text>& addresses, InOrder& order,
             FetchDeadline deadline) {
  FetchLimits limits = fetch_limits();
  const bool in_time = limit_to(deadline, limits);
  for (size_t i = 0; i < addresses.size(); ++i) {
    std::string url;
    try {
      url = request_address(addresses[i]);
    } catch (...) {
    }
    if (url.empty() || !in_time || g_abort.load() || !batch.usable() ||
        !batch.add(i, url, limits))
      order.skip(i);
  }
}

// Drives the batch until every transfer has ended, the deadline has passed, the fetches are
// aborted or the multi handle fails.
void drive(Batch& batch, InOrder& order, FetchDeadline deadline,
           const std::function<void()>& between_steps) {
  auto arrived = [&order](size_t index, Bytes body) { order.arrived(index, std::move(body)); };
  const long slice = between_steps ? 10 : 100;
  while (batch.running() > 0) {
    if (g_abort.load() || !batch.step(arrived)) break;
    order.hand_over();
    if (batch.running() == 0) break;
    const long left = ms_left(deadline);
    if (left == 0) break;
    batch.wait(left < 0 ? int(slice) : int(std::min(left, slice)));
    if (between_steps) between_steps();
  }
}

}  // namespace

FetchDeadline fetch_deadline_from_now() {
  return std::chrono::steady_clock::now() +
         std::chrono::milliseconds(fetch_limits().total_timeout_ms);
}

Bytes fetch_url_bytes(const Text& address, FetchDeadline deadline) {
  try {
    global_init();
    std::string url = request_address(address);
    FetchLimits limits = fetch_limits();
    if (url.empty() || g_abort.load() || !limit_to(deadline, limits)) return {};
    if (!t_handles.easy) t_handles.easy = curl_easy_init();
    if (!t_handles.easy) return {};
    Transfer transfer;
    prepare(t_handles.easy, url, transfer, limits);
    CURLcode code = curl_easy_perform(t_handles.easy);
    return result_of(t_handles.easy, code, transfer);
  } catch (...) {
    return {};
  }
}

void fetch_url_bytes_each(const std::vector<Text>& addresses,
                          const std::function<void(size_t index, Bytes body)>& in_order,
                          FetchDeadline deadline, int host_connections,
                          const std::function<void()>& between_steps) {
  global_init();
  InOrder order(addresses.size(), in_order);
  {
    Batch batch(host_connections);
    add_all(batch, addresses, order, deadline);
    order.hand_over();
    drive(batch, order, deadline, between_steps);
  }
  order.finish();
}

std::vector<Bytes> fetch_url_bytes_all(const std::vector<Text>& addresses,
                                       FetchDeadline deadline) {
  std::vector<Bytes> results(addresses.size());
  try {
    fetch_url_bytes_each(
        addresses, [&](size_t index, Bytes body) { results[index] = std::move(body); }, deadline);
  } catch (...) {
  }
  return results;
}

void abort_all_fetches() { g_abort.store(true); }

}  // namespace rt
