/*
 * Finds a running aria2 and passes download addresses to it as JSON-RPC calls. Creating an agent
 * reads port and secret from the configuration file, then probes that endpoint; only an answering
 * aria2 yields an agent. Each call builds its request, posts it with libcurl and parses the reply,
 * blocking the calling thread until it ends or times out. Failures come back as undefined values
 * or null rather than exceptions of this code's own.
 */
#include "runtime/aria2_agent.h"

#include <curl/curl.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "runtime/text.h"

namespace rt {
namespace {

// The result points into the caller's characters, so they must outlive it. Dropping '\r' lets
// files with CRLF line ends parse too.
std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// aria2's own choice: ~/.aria2/aria2.conf whenever that file exists, otherwise the one under
// $XDG_CONFIG_HOME (~/.config when unset or, as aria2 takes it, not an absolute path).
std::string config_path() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const bool has_home = home && *home;
  if (has_home) {
    std::string path = std::string(home) + "/.aria2/aria2.conf";
    if (std::ifstream(path).good()) return path;
  }
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/aria2/aria2.conf";
  if (has_home) return std::string(home) + "/.config/aria2/aria2.conf";
  // With neither variable usable the path is empty, and read_aria2_endpoint falls back to the
  // defaults.
  return {};
}

size_t collect_body(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  const size_t n = size * count;
  // Returning fewer bytes than were delivered makes libcurl abort the transfer with an error, so
  // post_rpc gives false. A body of exactly 1 MiB still passes.
  if (body->size() + n > (1u << 20)) return 0;  // an RPC answer is small; stop a runaway one
  body->append(data, n);
  return n;
}

// The JSON-RPC request of one call, with the secret as its first parameter when there is one.
QByteArray rpc_request(const Aria2Endpoint& endpoint, const char* method, QJsonArray params) {
  // Shared by all agents in the process; atomic, so concurrent calls draw different ids.
  static std::atomic<int> next_id{1};
  if (!endpoint.secret.empty())
    params.prepend(QString::fromStdString("token:" + endpoint.secret));
  QJsonObject request{{"jsonrpc", "2.0"},
                      {"id", QString::number(next_id++)},
                      {"method", method},
                      {"params", params}};
  return QJsonDocument(request).toJson(QJsonDocument::Compact);
}

// POSTs `payload` to the RPC interface on the loopback; false unless it answered 200.
bool post_rpc(int port, const QByteArray& payload, long total_timeout_ms, std::string& body) {
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/jsonrpc";
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");  // loopback only, whatever the environment says
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
  // A redirect stays a status other than 200 and counts as failure, so the secret in the payload
  // is not sent on to another address.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 1000L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, total_timeout_ms);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // libcurl keeps only the pointer, so the payload must live until the transfer ends. Setting it
  // also makes the request a POST.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.constData());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(payload.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  // Both tests are needed: a transfer can break off after a 200 header, and an HTTP error status
  // alone still gives CURLE_OK.
  return code == CURLE_OK && status == 200;
}

// One JSON-RPC call; the parsed answer's "result", or an undefined value on any failure.
QJsonValue rpc_call(const Aria2Endpoint& endpoint, const char* method, QJsonArray params,
                    long total_timeout_ms) {
  const QByteArray payload = rpc_request(endpoint, method, std::move(params));
  std::string body;
  if (!post_rpc(endpoint.port, payload, total_timeout_ms, body))
    return QJsonValue(QJsonValue::Undefined);
  const QJsonDocument answer = QJsonDocument::fromJson(QByteArray::fromStdString(body));
  // Malformed JSON gives a null document, which is not an object, so it fails here as well.
  if (!answer.isObject() || answer.object().contains("error"))
    return QJsonValue(QJsonValue::Undefined);
  return answer.object().value("result");
}

// Queues addresses until a commit. The queue has no lock, so calls on one agent must not overlap.
class Aria2Agent : public AutomationAgent {
 public:
  explicit Aria2Agent(Aria2Endpoint endpoint) : endpoint_(std::move(endpoint)) {}

  Text invoke(std::string_view method, const std::vector<Text>& arguments) override {
    if (method == "AddTask") {
      // Converted because system texts are GB18030 while QString::fromStdString expects UTF-8.
      pending_.push_back(to_utf8(arguments.empty() ? Text() : arguments.front()));
    } else if (method == "CommitTasks") {
      std::vector<std::string> tasks;
      // The queue is emptied before sending, so an address whose call fails is not sent again by
      // the next commit.
      tasks.swap(pending_);
      // The inner array lists sources of one file, so each address gets a call of its own. Calls
      // run in turn: five addresses to a hanging aria2 can block for 15 seconds.
      for (const std::string& uri : tasks)
        rpc_call(endpoint_, "aria2.addUri", QJsonArray{QJsonArray{QString::fromStdString(uri)}},
                 3000);
    }
    return Text();
  }

 private:
  Aria2Endpoint endpoint_;
  std::vector<std::string> pending_;  // UTF-8 addresses added since the last commit
};

}  // namespace

Aria2Endpoint parse_aria2_config(const std::string& text) {
  Aria2Endpoint endpoint;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::string_view view = trim(line);
    if (view.empty() || view.front() == '#') continue;
    // Only the first '=' splits the line, so a secret such as "a=b" stays whole.
    const size_t equals = view.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = trim(view.substr(0, equals));
    const std::string_view value = trim(view.substr(equals + 1));
    if (key == "rpc-listen-port") {
      const int port = text_to_int(value);
      const bool digits_only =
          !value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos;
      // A rejected value leaves the port as it was: "80" or "6900x" alone keeps 6800. When a key
      // repeats, the last accepted value wins.
      if (digits_only && port >= 1024 && port <= 65535) endpoint.port = port;
    } else if (key == "rpc-secret") {
      endpoint.secret = std::string(value);
    }
  }
  return endpoint;
}

Aria2Endpoint read_aria2_endpoint() {
  const std::string path = config_path();
  if (path.empty()) return {};
  std::ifstream file(path);
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  return parse_aria2_config(text.str());
}

std::unique_ptr<AutomationAgent> connect_aria2_agent(const Aria2Endpoint& endpoint) {
  const QJsonValue version = rpc_call(endpoint, "aria2.getVersion", QJsonArray{}, 1000);
  // A wrong secret brings an error instead of a result object, so it ends in null just like an
  // aria2 that is not running.
  if (!version.isObject()) return nullptr;
  return std::make_unique<Aria2Agent>(endpoint);
}

std::unique_ptr<AutomationAgent> make_aria2_agent() {
  // The file is read again for each new agent, so a changed port or secret applies from the next
  // creation.
  return connect_aria2_agent(read_aria2_endpoint());
}

}  // namespace rt
