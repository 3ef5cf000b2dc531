#pragma once
// A real aria2 for the hand-off tests: started on a free loopback port with its own secret,
// its configuration written to a temporary XDG_CONFIG_HOME and HOME (which the agent reads), ended
// with the test process at the latest. Tests hand it loopback addresses only.

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/wait.h"

namespace aria2_test {

// A port nothing listens on at the moment of the call (the system's pick, above 1024).
inline int free_loopback_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

inline size_t append_body(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// One JSON-RPC call to 127.0.0.1:port; the whole answer object (empty when none came).
inline QJsonObject rpc(int port, const std::string& secret, const char* method,
                       QJsonArray params = {}) {
  if (!secret.empty()) params.prepend(QString::fromStdString("token:" + secret));
  const QByteArray payload =
      QJsonDocument(QJsonObject{{"jsonrpc", "2.0"}, {"id", "t"}, {"method", method},
                                {"params", params}})
          .toJson(QJsonDocument::Compact);
  CURL* curl = curl_easy_init();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/jsonrpc";
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 2000L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.constData());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(payload.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK) return {};
  return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

// Sets an environment variable for as long as it lives (unsets it for null), then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* previous = std::getenv(name);
    had_previous_ = previous != nullptr;
    if (previous) previous_ = previous;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_previous_)
      ::setenv(name_, previous_.c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::string previous_;
  bool had_previous_ = false;
};

// Points the agent's configuration lookup at a directory of its own: it is XDG_CONFIG_HOME and
// HOME, so that no ~/.aria2/aria2.conf of the machine's user comes first.
class ConfigHome {
 public:
  ConfigHome()
      : path_(dir_.path().toLocal8Bit().toStdString()),
        xdg_("XDG_CONFIG_HOME", path_.c_str()),
        home_("HOME", path_.c_str()) {
    QDir(dir_.path()).mkpath("aria2");
  }
  void write(const std::string& text) {
    QFile file(dir_.path() + "/aria2/aria2.conf");
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text.data(), static_cast<qint64>(text.size()));
  }
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  std::string path_;
  ScopedEnv xdg_, home_;
};

class Aria2 {
 public:
  explicit Aria2(std::string secret = "s3cret-token") : secret_(std::move(secret)) {
    port_ = free_loopback_port();
    config_.write("# written by the test\nrpc-listen-port=" + std::to_string(port_) +
                  "\nrpc-secret=" + secret_ + "\n");
    QStringList arguments{"--enable-rpc",
                          "--rpc-listen-port=" + QString::number(port_),
                          "--rpc-secret=" + QString::fromStdString(secret_),
                          "--no-conf",
                          "--dir=" + downloads_.path(),
                          "--quiet=true",
                          "--stop-with-process=" + QString::number(QCoreApplication::applicationPid())};
    process_.start("aria2c", arguments);
    started_ = process_.waitForStarted(5000) &&
               test_support::wait_until([&] { return rpc(port_, secret_, "aria2.getVersion")
                                                  .contains("result"); }, 10000);
  }
  ~Aria2() {
    if (process_.state() != QProcess::NotRunning) {
      rpc(port_, secret_, "aria2.shutdown");
      if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
      }
    }
  }
  bool started() const { return started_; }
  int port() const { return port_; }
  const std::string& secret() const { return secret_; }
  ConfigHome& config() { return config_; }

  // The address of every task aria2 holds (active, waiting, stopped), each once, as aria2
  // keeps it (non-ASCII characters percent-encoded), sorted: tasks move between aria2's lists
  // at their own pace, so the lists keep no order of adding.
  std::vector<std::string> task_uris() {
    std::vector<std::pair<QString, std::string>> tasks;  // gid, uri
    const QJsonArray keys{QJsonArray{"gid", "files"}};
    auto collect = [&](const QJsonObject& answer) {
      for (const QJsonValue& task : answer.value("result").toArray()) {
        const QJsonArray files = task.toObject().value("files").toArray();
        const QJsonArray uris = files.isEmpty() ? QJsonArray()
                                                : files[0].toObject().value("uris").toArray();
        tasks.emplace_back(task.toObject().value("gid").toString(),
                           uris.isEmpty() ? std::string()
                                          : uris[0].toObject().value("uri").toString().toStdString());
      }
    };
    collect(rpc(port_, secret_, "aria2.tellActive", keys));
    collect(rpc(port_, secret_, "aria2.tellWaiting", QJsonArray{0, 1000, keys[0]}));
    collect(rpc(port_, secret_, "aria2.tellStopped", QJsonArray{0, 1000, keys[0]}));
    // A task may move from one list to the next between the queries.
    std::vector<std::string> uris;
    std::vector<QString> seen;
    for (auto& task : tasks) {
      if (std::find(seen.begin(), seen.end(), task.first) != seen.end()) continue;
      seen.push_back(task.first);
      uris.push_back(task.second);
    }
    std::sort(uris.begin(), uris.end());
    return uris;
  }

 private:
  std::string secret_;
  int port_ = 0;
  ConfigHome config_;
  QTemporaryDir downloads_;
  QProcess process_;
  bool started_ = false;
};

}  // namespace aria2_test
