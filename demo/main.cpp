// demo-store: serves an invented theme catalogue on loopback, in the store's markup, for running
// the program against.

#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <QGuiApplication>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "demo/store.h"

namespace {

struct Options {
  int port = 8734;
  int delay_ms = 0;
  bool verbose = false;
};

void usage(FILE* out) {
  std::fputs(
      "Usage: demo-store [--port N] [--delay-ms N] [--verbose]\n"
      "Serves the demo theme store on http://127.0.0.1:N (default 8734).\n"
      "  --port N      port to listen on (1-65535)\n"
      "  --delay-ms N  wait N milliseconds before every response\n"
      "  --verbose     log one line per request to stderr\n"
      "  --help        show this text\n",
      out);
}

bool parse_int(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno || end == text || *end || v < low || v > high) return false;
  value = static_cast<int>(v);
  return true;
}

// Nothing when the store is to run; otherwise the status to exit with.
std::optional<int> parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    }
    if (arg == "--verbose") {
      options.verbose = true;
    } else if (arg == "--port" || arg == "--delay-ms") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "demo-store: %s needs a value\n", arg.c_str());
        return 2;
      }
      const bool ok = arg == "--port" ? parse_int(argv[++i], 1, 65535, options.port)
                                      : parse_int(argv[++i], 0, 600000, options.delay_ms);
      if (!ok) {
        std::fprintf(stderr, "demo-store: bad value for %s: %s\n", arg.c_str(), argv[i]);
        return 2;
      }
    } else {
      std::fprintf(stderr, "demo-store: unknown option: %s\n", arg.c_str());
      usage(stderr);
      return 2;
    }
  }
  return std::nullopt;
}

// A refusal that ends the connection, so that a request body left unread is never taken for
// the next request: httplib closes a connection when a body's provider fails, here once the
// whole body is written. (A HEAD answer has no body to fail, so a refused HEAD is answered
// as a GET.)
httplib::Server::HandlerResponse refuse(const httplib::Request& req, httplib::Response& res,
                                        int status, std::string text) {
  res.status = status;
  res.set_header("Connection", "close");
  if (req.method == "HEAD") const_cast<httplib::Request&>(req).method = "GET";
  const size_t length = text.size();
  res.set_content_provider(length, "text/plain",
                           [text = std::move(text)](size_t offset, size_t, httplib::DataSink& sink) {
                             sink.write(text.data() + offset, text.size() - offset);
                             return false;
                           });
  return httplib::Server::HandlerResponse::Handled;
}

// Runs before httplib reads a request's body (it would read a chunked one whole, whatever the
// payload limit): the store answers GET and HEAD without a body and refuses anything else
// here, unread. The request is httplib's own non-const object.
httplib::Server::HandlerResponse screen(const httplib::Request& req, httplib::Response& res,
                                        int delay_ms) {
  if (delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
  if (req.method != "GET" && req.method != "HEAD") {
    res.set_header("Allow", "GET, HEAD");
    return refuse(req, res, 405, "Method Not Allowed\n");
  }
  if (req.has_header("Transfer-Encoding") ||
      (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0"))
    return refuse(req, res, 413, "A request body is not accepted\n");
  // More than one range gets the whole body: without ranges httplib sends it as it stands.
  if (req.ranges.size() > 1) const_cast<httplib::Request&>(req).ranges.clear();
  return httplib::Server::HandlerResponse::Unhandled;
}

sigset_t block_stop_signals() {
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  return stop_signals;
}

// Limits, the request screen, the log and the one route.
void set_up(httplib::Server& server, demo::Store& store, const Options& options) {
  server.set_keep_alive_timeout(1);  // so stopping does not wait long for idle clients
  server.set_keep_alive_max_count(1000);
  server.set_read_timeout(5);
  server.set_payload_max_length(64 * 1024);
  server.set_pre_routing_handler([delay = options.delay_ms](const httplib::Request& req,
                                                              httplib::Response& res) {
    return screen(req, res, delay);
  });
  if (options.verbose) {
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
      std::fprintf(stderr, "%s %s %d %zu\n", req.method.c_str(), req.target.c_str(), res.status,
                   res.body.size());
    });
  }
  server.Get(".*", [&store](const httplib::Request& req, httplib::Response& res) {
    demo::Reply reply = store.answer(req.target, req.get_header_value("Host"));
    // One range of a whole body: httplib sends that part.
    res.status = reply.status == 200 && req.ranges.size() == 1 ? 206 : reply.status;
    for (auto& [name, value] : reply.headers) res.set_header(name, value);
    res.set_content(std::move(reply.body), reply.content_type);
  });
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (std::optional<int> status = parse(argc, argv, options)) return *status;

  // Pictures are drawn with Qt; the store never shows a window.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);

  // Signals are taken by one thread, which stops the server; the others never see them.
  const sigset_t stop_signals = block_stop_signals();

  demo::Store store(options.port);
  httplib::Server server;
  set_up(server, store, options);

  if (!server.bind_to_port("127.0.0.1", options.port)) {
    std::fprintf(stderr, "demo-store: cannot listen on 127.0.0.1:%d\n", options.port);
    return 1;
  }

  std::atomic<bool> done{false};
  std::thread signal_thread([&] {
    int received = 0;
    sigwait(&stop_signals, &received);
    // A stop before the loop runs would be lost: wait for the loop first.
    while (!done && !server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server.stop();
  });

  std::fprintf(stderr, "demo-store: serving http://127.0.0.1:%d/compound\n", options.port);
  const bool served = server.listen_after_bind();
  done = true;
  pthread_kill(signal_thread.native_handle(), SIGTERM);  // ends the wait if no signal came
  signal_thread.join();
  return served ? 0 : 1;
}
