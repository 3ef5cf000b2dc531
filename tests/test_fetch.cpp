/*
 * These tests run the byte-fetching functions against a small HTTP store on the local machine and
 * compare both the bodies returned and what the store saw arrive. A test sets up routes, reads
 * through the single, all-at-once or callback form, then looks at the store's requests,
 * connections or elapsed time. A failed or refused read shows up as an empty body, so many cases
 * also check the request log to tell a refusal from a failure. The fetch limits and the abort
 * state outlive a single call, so a test that changes them has to be followed by a reset before
 * the next one runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "runtime/fetch.h"
#include "runtime/fetch_limits.h"
#include "tests/support/store_fixture.h"

namespace {

using namespace std::chrono_literals;
using rt::fetch_internal::FetchLimits;
using store_test::Response;
using store_test::StoreFixture;

Response ok(std::string body, std::string type = "application/octet-stream") {
  Response r;
  r.body = std::move(body);
  r.content_type = std::move(type);
  return r;
}

// The location is passed on unchanged, so a caller can give a relative path, a full address or
// another scheme.
Response redirect(const std::string& location, int status = 302) {
  Response r;
  r.status = status;
  r.headers = {{"Location", location}};
  return r;
}

// The steady clock keeps the measured times free of changes to the system clock.
long long ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

class FetchTest : public ::testing::Test {
 protected:
  // The limits are shared by the whole process. Without this reset a test that lowers the cap or
  // the time-outs would change the outcome of whichever test runs after it.
  void TearDown() override { rt::fetch_internal::set_fetch_limits(FetchLimits{}); }

  std::string url(const std::string& target) const { return store.base_url() + target; }

  // googletest builds a new fixture object for each test, so routes, request log and connection
  // count do not carry over from one test to the next.
  StoreFixture store;
};

TEST_F(FetchTest, ReadsTheBodyExactlyAndIntroducesItselfAsABrowser) {
  // The explicit length of 12 keeps the zero byte and the three bytes after it. Built from the
  // literal alone, the string would end at the zero byte and the test would no longer cover binary
  // data.
  const std::string body("\x89PNG\r\n\x1a\n\0\xff\xd6\xd0", 12);
  store.route("/pic.png?size=small&v=2", ok(body));

  EXPECT_EQ(rt::fetch_url_bytes(url("/pic.png?size=small&v=2")), body);

  auto requests = store.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/pic.png?size=small&v=2");
  EXPECT_EQ(requests[0].headers["User-Agent"], "Mozilla/5.0 (X11; Linux x86_64) ThemeBrowser/1.0");
  // Only the presence of the header is checked, so the list of encodings offered may change
  // without touching this test.
  EXPECT_FALSE(requests[0].headers["Accept-Encoding"].empty());
}

TEST_F(FetchTest, FollowsAtMostFiveRedirects) {
  struct Case {
    int hops;
    bool arrives;
  } cases[] = {{1, true}, {5, true}, {6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hops);
    store.clear_routes();
    const std::string prefix = "/hop" + std::to_string(c.hops) + "-";
    for (int i = 0; i < c.hops; ++i) {
      // With 5 hops the chain runs /hop5-0 to /hop5-4 and then /final, which is five redirects and
      // still arrives. With 6 hops the sixth redirect is one too many and the read gives an empty
      // body.
      std::string next = i + 1 == c.hops ? "/final" : prefix + std::to_string(i + 1);
      // Absolute and relative locations alike.
      store.route(prefix + std::to_string(i), redirect(i % 2 ? url(next) : next, i % 2 ? 301 : 302));
    }
    store.route("/final", ok("arrived"));
    EXPECT_EQ(rt::fetch_url_bytes(url(prefix + "0")), c.arrives ? "arrived" : "");
  }

  // The two routes point at each other and never reach a body, so only the limit on redirects can
  // end this read.
  store.route("/loop-a", redirect("/loop-b"));
  store.route("/loop-b", redirect("/loop-a"));
  EXPECT_EQ(rt::fetch_url_bytes(url("/loop-a")), "");
}

TEST_F(FetchTest, RedirectsToOtherSchemesAreRefused) {
  // The process id keeps test runs going on at the same time from sharing the file. The file
  // really exists and has contents, so an empty result below means the redirect was refused and
  // not that there was nothing to read.
  const auto path = std::filesystem::temp_directory_path() /
                    ("fetch-test-" + std::to_string(::getpid()) + ".txt");
  { std::ofstream(path) << "local file contents"; }
  store.route("/to-file", redirect("file://" + path.string()));
  store.route("/to-ftp", redirect("ftp://127.0.0.1:" + std::to_string(store.port()) + "/x"));

  EXPECT_EQ(rt::fetch_url_bytes(url("/to-file")), "");
  EXPECT_EQ(rt::fetch_url_bytes_all({url("/to-file")}), std::vector<rt::Bytes>{""});
  EXPECT_EQ(rt::fetch_url_bytes(url("/to-ftp")), "");
  std::filesystem::remove(path);
}

TEST_F(FetchTest, OnlySuccessStatusesGiveTheBody) {
  struct Case {
    int status;
    bool gives_body;
  } cases[] = {{200, true}, {203, true}, {404, false}, {500, false}, {301, false}, {304, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // Every status carries a body, the failing ones too, so an empty result comes from the status
    // and not from an empty answer.
    Response r = ok("body of status " + std::to_string(c.status));
    r.status = c.status;  // 3xx without Location: nothing to follow
    const std::string target = "/status" + std::to_string(c.status);
    store.route(target, r);
    EXPECT_EQ(rt::fetch_url_bytes(url(target)), c.gives_body ? r.body : "");
    EXPECT_EQ(rt::fetch_url_bytes_all({url(target)})[0], c.gives_body ? r.body : "");
  }
}

TEST_F(FetchTest, BodiesOverTheCapGiveEmpty) {
  FetchLimits limits;
  // The other limits keep their defaults. A small cap lets the cases sit exactly on the border, at
  // 10,000 and 10,001 bytes, without large bodies.
  limits.max_body_bytes = 10'000;
  rt::fetch_internal::set_fetch_limits(limits);
  struct Case {
    const char* name;
    size_t size;
    std::string type;  // text is compressed by the server: no Content-Length to check
    bool arrives;
  } cases[] = {
      {"at the cap", 10'000, "application/octet-stream", true},
      {"one over", 10'001, "application/octet-stream", false},
      {"compressed, at the cap", 10'000, "text/plain", true},
      {"compressed, inflates over the cap", 1'000'000, "text/plain", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Size and type both go into the path because 10,000 bytes occurs twice, once for each type;
    // with the size alone the two cases would share a route.
    const std::string target = std::string("/cap-") + std::to_string(c.size) + "-" + c.type;
    // A run of one letter compresses to a small fraction of its size. The million-byte text
    // therefore passes the cap only while it is being decoded, which shows that the cap counts
    // decoded bytes as well as sent ones.
    store.route(target, ok(std::string(c.size, 'a'), c.type));
    EXPECT_EQ(rt::fetch_url_bytes(url(target)).size(), c.arrives ? c.size : 0u);
    EXPECT_EQ(rt::fetch_url_bytes_all({url(target)})[0].size(), c.arrives ? c.size : 0u);
  }
}

TEST_F(FetchTest, DefaultCapIs64MiB) {
  // This is 67,108,864 bytes. No limits are set in this test, so it pins the default: a body of
  // exactly the cap arrives and one byte more gives nothing.
  const size_t cap = size_t(64) << 20;
  store.route("/exact", ok(std::string(cap, 'x')));
  store.route("/over", ok(std::string(cap + 1, 'x')));
  EXPECT_EQ(rt::fetch_url_bytes(url("/exact")).size(), cap);
  EXPECT_EQ(rt::fetch_url_bytes(url("/over")).size(), 0u);
}

TEST_F(FetchTest, SlowAndStalledReadsAreGivenUp) {
  FetchLimits limits;
  // The two limits catch different faults: this one is for transfers that all but stop, while the
  // total time-out also ends a read that keeps moving but would take too long.
  limits.low_speed_seconds = 1;
  limits.total_timeout_ms = 1500;
  rt::fetch_internal::set_fetch_limits(limits);

  Response stalled = ok(std::string(4000, 's'));
  stalled.stall = true;
  Response trickle = ok(std::string(40'000, 't'));  // fast enough, but needs 20 s
  trickle.bytes_per_second = 2000;
  Response late = ok("late");
  late.delay_ms = 10'000;
  Response slow_but_done = ok(std::string(600, 'd'));
  // 600 bytes at 2000 a second take about 0.3 s, well inside the 1.5 s total, so a slow read that
  // can finish in time must not be cut off.
  slow_but_done.bytes_per_second = 2000;
  struct Case {
    const char* target;
    Response response;
    bool arrives;
  } cases[] = {{"/stalled", stalled, false},
               {"/trickle", trickle, false},
               {"/late", late, false},
               {"/slow-but-done", slow_but_done, true}};
  for (const auto& c : cases) store.route(c.target, c.response);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rt::fetch_url_bytes(url(c.target)), c.arrives ? c.response.body : "");
    // The bound is far above the 1.5 s time-out to leave room for a busy machine, yet below the 10
    // s delay and the 20 s trickle, so waiting either of them out would fail here.
    EXPECT_LT(ms_since(start), 8000);
  }
  // The same four reads now go out in one call: the three that fail must neither take the good one
  // with them nor shift its place in the results.
  std::vector<std::string> all;
  for (const auto& c : cases) all.push_back(url(c.target));
  auto start = std::chrono::steady_clock::now();
  auto results = rt::fetch_url_bytes_all(all);
  EXPECT_LT(ms_since(start), 8000);
  for (size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(results[i], cases[i].arrives ? cases[i].response.body : "") << all[i];
}

TEST_F(FetchTest, ConnectionResetGivesEmpty) {
  Response reset;
  reset.reset = true;
  store.route("/reset", reset);
  store.route("/fine", ok("fine"));
  EXPECT_EQ(rt::fetch_url_bytes(url("/reset")), "");
  // One broken connection must empty only its own slot. The read after it checks that the thread
  // can still fetch normally.
  EXPECT_EQ(rt::fetch_url_bytes_all({url("/reset"), url("/fine")}),
            (std::vector<rt::Bytes>{"", "fine"}));
  EXPECT_EQ(rt::fetch_url_bytes(url("/fine")), "fine");
}

TEST_F(FetchTest, ReadsOnOneThreadShareOneConnection) {
  store.route("/a", ok("a"));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rt::fetch_url_bytes(url("/a")), "a");
  EXPECT_EQ(store.connection_count(), 1);

  // The multi handle keeps all its connections across calls too (delayed answers make
  // the five reads overlap, so each needs a connection of its own).
  Response delayed = ok("d");
  delayed.delay_ms = 100;
  store.route("/d", delayed);
  std::vector<std::string> five(5, url("/d"));
  EXPECT_EQ(rt::fetch_url_bytes_all(five), std::vector<rt::Bytes>(5, "d"));
  const int after_first = store.connection_count();
  // One connection comes from the single reads above, so more than two means that at least two of
  // the overlapping reads opened their own.
  EXPECT_GT(after_first, 2);
  EXPECT_EQ(rt::fetch_url_bytes_all(five), std::vector<rt::Bytes>(5, "d"));
  // An unchanged count shows that the second round opened nothing new and ran wholly on
  // connections kept from the first.
  EXPECT_EQ(store.connection_count(), after_first);
  // Five single reads and two rounds of five make 15, so no answer was served without a request.
  EXPECT_EQ(store.request_count(), 15u);
}

TEST_F(FetchTest, EachThreadReadsSafelyOnItsOwnConnections) {
  for (int i = 0; i < 8; ++i) store.route("/t" + std::to_string(i), ok("body " + std::to_string(i)));
  // The threads only count mismatches, and the one check is made after all of them have been
  // joined.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  // The thread number is captured by value, since the loop goes on changing the variable while the
  // threads run.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 8; ++i) {
        // The offset makes the threads ask for different targets at the same step. Thread 3 starts
        // at /t3 and wraps round to /t0 at its sixth read, so a body handed to the wrong thread
        // would show.
        std::string target = "/t" + std::to_string((i + t) % 8);
        if (rt::fetch_url_bytes(url(target)) != "body " + std::to_string((i + t) % 8)) ++wrong;
      }
      auto all = rt::fetch_url_bytes_all({url("/t0"), url("/t1")});
      if (all != std::vector<rt::Bytes>{"body 0", "body 1"}) ++wrong;
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(FetchTest, SeveralReadsKeepTheOrderOfTheAddresses) {
  Response slow = ok("first, slow");
  // The delay makes the first address the last to finish, so results stored in order of arrival
  // would come out wrong.
  slow.delay_ms = 400;
  store.route("/first", slow);
  store.route("/second", ok("second"));
  store.route("/third", ok("third"));
  // An unrouted path, an empty address and a refused scheme stand between the good ones, and
  // /second appears twice. Each must keep a slot of its own, the failed ones as empty bodies.
  const std::vector<std::string> addresses = {url("/first"), url("/missing"), "", url("/second"),
                                              "ftp://x/", url("/third"), url("/second")};
  const std::vector<rt::Bytes> expected = {"first, slow", "", "", "second", "", "third", "second"};

  EXPECT_EQ(rt::fetch_url_bytes_all(addresses), expected);

  std::vector<size_t> order;
  std::vector<rt::Bytes> bodies;
  rt::fetch_url_bytes_each(addresses, [&](size_t index, rt::Bytes body) {
    order.push_back(index);
    bodies.push_back(std::move(body));
  });
  // The callback must be called for failed addresses too, and in address order, although the later
  // bodies are ready long before the first.
  EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(bodies, expected);

  EXPECT_TRUE(rt::fetch_url_bytes_all({}).empty());
}

TEST_F(FetchTest, ASlowLastReadDoesNotHoldBackTheFirst) {
  Response slow = ok("last");
  slow.delay_ms = 1500;
  store.route("/quick", ok("quick"));
  store.route("/slow-last", slow);
  // The zero time point stands for a callback that was never called and is checked before the time
  // is used.
  std::chrono::steady_clock::time_point first_handed{};
  rt::fetch_url_bytes_each({url("/quick"), url("/quick"), url("/slow-last")},
                           [&](size_t index, rt::Bytes) {
                             if (index == 0) first_handed = std::chrono::steady_clock::now();
                           });
  ASSERT_NE(first_handed, std::chrono::steady_clock::time_point{});
  // The call returns only after the slow read, about 1.5 s after the quick body could be handed
  // over. If bodies were held until all had arrived, this difference would be near zero; 1 s
  // leaves half a second of slack.
  EXPECT_GE(ms_since(first_handed), 1000);
}

// The caller's own duties go on while the reads wait, and only while they do.
TEST_F(FetchTest, BetweenStepsRunsWhileReadsAreUnderWay) {
  Response slow = ok("slow");
  slow.delay_ms = 300;
  store.route("/quick", ok("quick"));
  store.route("/slow", slow);
  std::vector<rt::Bytes> bodies;
  // The -1 makes the check below fail if the callback for the second address never runs.
  int steps = 0, steps_before_last = -1;
  rt::fetch_url_bytes_each(
      {url("/quick"), url("/slow")},
      [&](size_t index, rt::Bytes body) {
        bodies.push_back(std::move(body));
        // The count is noted when the last body is handed over, so any later step shows up as a
        // difference from the final count.
        if (index == 1) steps_before_last = steps;
      },
      [&] { ++steps; });
  EXPECT_EQ(bodies, (std::vector<rt::Bytes>{"quick", "slow"}));
  EXPECT_GT(steps_before_last, 1);
  EXPECT_EQ(steps, steps_before_last);  // none once everything has arrived

  steps = 0;
  // Neither address can start a read, so there is no waiting and the step function must not run
  // even once.
  rt::fetch_url_bytes_each({"", "not an address"}, [](size_t, rt::Bytes) {}, [&] { ++steps; });
  EXPECT_EQ(steps, 0);
}

TEST_F(FetchTest, ReadsRunAtTheSameTimeOverAtMostSixConnections) {
  Response delayed = ok("delayed");
  delayed.delay_ms = 300;
  // The default answers every path that has no route, so the numbered paths below need no routes
  // of their own and each is a distinct address.
  store.set_default(delayed);

  std::vector<std::string> five;
  for (int i = 0; i < 5; ++i) five.push_back(url("/d" + std::to_string(i)));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(rt::fetch_url_bytes_all(five), std::vector<rt::Bytes>(5, "delayed"));
  EXPECT_LT(ms_since(start), 1200);  // one after another would take 1500 ms

  std::vector<std::string> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back(url("/e" + std::to_string(i)));
  EXPECT_EQ(rt::fetch_url_bytes_all(twenty), std::vector<rt::Bytes>(20, "delayed"));
  // The count covers both calls. Twenty reads must therefore queue for at most six connections and
  // take over those the first five reads had opened.
  EXPECT_LE(store.connection_count(), 6);
}

TEST_F(FetchTest, ACallbackMayFetchAgain) {
  store.route("/outer0", ok("o0"));
  store.route("/outer1", ok("o1"));
  store.route("/inner", ok("in"));
  std::vector<rt::Bytes> outer, inner;
  rt::fetch_url_bytes_each({url("/outer0"), url("/outer1")}, [&](size_t, rt::Bytes body) {
    outer.push_back(body);
    // The outer call is still in progress on this thread while these reads run, so they must not
    // disturb its transfers or the bodies it has yet to hand over.
    for (auto& b : rt::fetch_url_bytes_all({url("/inner"), url("/inner")})) inner.push_back(b);
    inner.push_back(rt::fetch_url_bytes(url("/inner")));
  });
  EXPECT_EQ(outer, (std::vector<rt::Bytes>{"o0", "o1"}));
  // Each of the two outer bodies triggers two reads in one call and one single read, which makes
  // six.
  EXPECT_EQ(inner, std::vector<rt::Bytes>(6, "in"));
}

TEST_F(FetchTest, ACallerMayAllowMoreConnectionsUpToTwelve) {
  Response delayed = ok("delayed");
  delayed.delay_ms = 300;
  store.set_default(delayed);
  // An allowance of 11 is taken as it is, while 40 is cut down to 12.
  const struct {
    int allowed;
    int most;
  } cases[] = {{11, 11}, {40, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.allowed);
    // A store for each case starts the connection count at zero, so connections opened in the
    // first case cannot count towards the second.
    StoreFixture own;
    own.set_default(delayed);
    std::vector<std::string> twenty;
    for (int i = 0; i < 20; ++i) twenty.push_back(own.base_url() + "/c" + std::to_string(i));
    // The vector has its full size beforehand because the callback stores by index.
    std::vector<rt::Bytes> bodies(20);
    rt::fetch_url_bytes_each(
        twenty, [&](size_t i, rt::Bytes body) { bodies[i] = std::move(body); },
        rt::kNoFetchDeadline, c.allowed);
    EXPECT_EQ(bodies, std::vector<rt::Bytes>(20, "delayed"));
    // Exceeding the usual number shows that the allowance took effect; the upper bound alone would
    // also hold if it were ignored.
    EXPECT_GT(own.connection_count(), rt::kHostConnections);
    EXPECT_LE(own.connection_count(), c.most);
  }
}

// The three ways of reading, each giving the bodies in the order of the addresses.
using Reader = std::function<std::vector<rt::Bytes>(const std::vector<std::string>&,
                                                    rt::FetchDeadline)>;
const std::pair<const char*, Reader> kReaders[] = {
    {"one at a time",
     [](const std::vector<std::string>& addresses, rt::FetchDeadline deadline) {
       std::vector<rt::Bytes> bodies;
       // The deadline is a point in time and not a duration, so passing the same one to each read
       // gives them a common end and no fresh allowance.
       for (const auto& address : addresses)
         bodies.push_back(rt::fetch_url_bytes(address, deadline));
       return bodies;
     }},
    {"all at once",
     [](const std::vector<std::string>& addresses, rt::FetchDeadline deadline) {
       return rt::fetch_url_bytes_all(addresses, deadline);
     }},
    {"each in turn",
     [](const std::vector<std::string>& addresses, rt::FetchDeadline deadline) {
       std::vector<rt::Bytes> bodies;
       rt::fetch_url_bytes_each(
           addresses, [&](size_t index, rt::Bytes body) {
             // The next index must equal the number of bodies so far, which catches calls that are
             // out of order, repeated or skipped.
             EXPECT_EQ(index, bodies.size());
             bodies.push_back(std::move(body));
           },
           deadline);
       return bodies;
     }},
};

TEST_F(FetchTest, ADeadlineEndsEveryReadOfACall) {
  Response stalled = ok(std::string(4000, 's'));
  stalled.stall = true;
  store.route("/stalled", stalled);
  store.route("/fine", ok("fine"));
  // The good address comes first so that it is done before the stall uses up the time. Two stalled
  // ones follow to show that the limit still holds when reads run one after another.
  const std::vector<std::string> addresses = {url("/fine"), url("/stalled"), url("/stalled")};
  const std::vector<rt::Bytes> expected = {"fine", "", ""};
  // The lesser of a read's own time-out and the time left ends a stalled read.
  const struct {
    const char* name;
    long total_timeout_ms;
    std::chrono::milliseconds deadline_in;
  } limits[] = {{"the deadline first", 30'000, 400ms}, {"the time-out first", 400, 30s}};
  for (const auto& limit : limits) {
    FetchLimits l;
    l.low_speed_seconds = 30;  // only the time-out or the deadline can end a stall
    l.total_timeout_ms = limit.total_timeout_ms;
    rt::fetch_internal::set_fetch_limits(l);
    for (const auto& [name, read] : kReaders) {
      SCOPED_TRACE(std::string(limit.name) + ", " + name);
      const auto start = std::chrono::steady_clock::now();
      // In the first case the deadline passes after 400 ms during the first stall, so a single
      // reader's last read starts with no time left. In the second, each stall costs it 400 ms,
      // about 0.8 s together, still below the bound.
      EXPECT_EQ(read(addresses, start + limit.deadline_in), expected);
      EXPECT_LT(ms_since(start), 3000);  // a stall alone would last 30 s
    }
  }
}

TEST_F(FetchTest, NothingIsRequestedOnceTheDeadlineHasPassed) {
  store.route("/fine", ok("fine"));
  // This read shows that the route works and that a fresh default deadline lets a read through.
  // Its request is then cleared from the log so that the count at the end can be zero.
  EXPECT_EQ(rt::fetch_url_bytes(url("/fine"), rt::fetch_deadline_from_now()), "fine");
  store.clear_log();
  for (const auto& [name, read] : kReaders) {
    SCOPED_TRACE(name);
    // The deadline is the present moment, so it is already due when the reader comes to check it.
    EXPECT_EQ(read({url("/fine"), url("/fine")}, std::chrono::steady_clock::now()),
              std::vector<rt::Bytes>(2, ""));
  }
  EXPECT_EQ(store.request_count(), 0u);
}

TEST_F(FetchTest, MalformedAddressesAreNeverRequested) {
  const std::string port = std::to_string(store.port());
  const std::string host = "127.0.0.1:" + port;
  // Every path would now be answered with a body, so an address that slipped through would give a
  // non-empty result as well as a logged request.
  store.set_default(ok("should not be read"));
  // Many of these name the store's own host and port, so that sending them anyway would reach it
  // and be counted. The zero byte is added as a separate one-character string because a literal
  // would end there.
  const std::vector<std::string> bad = {
      "",
      "ftp://" + host + "/theme.zip",
      "javascript:alert(1)",
      "file:///etc/passwd",
      "//" + host + "/no-scheme",
      host + "/no-scheme",
      "http://",
      "http:///path",
      "http://:" + port + "/",
      "http:/" + host + "/",
      " http://" + host + "/leading-blank",
      "http://" + host + "/line\nbreak",
      "http://" + host + "/tab\there",
      std::string("http://") + host + "/nul" + std::string(1, '\0') + "x",
      "http://" + host + "/del\x7f",
      "http://user@" + host + "/",
      "http://evil.example@" + host + "/",
      "http://127.0.0.1 :" + port + "/",
      "http://127.0.0.1:" + port + "x/",
      "http://127.0.0.1:99999/",
      "http://127.0.0.1\\@evil.example:" + port + "/",
      "http://\xd6\xd0\xce\xc4.example/",
      "http://[::1/",
      "http://" + host + "/" + std::string(100'000, 'a'),
  };
  for (const auto& address : bad) {
    // The last address is over 100,000 characters long; the cut keeps it out of the failure
    // messages.
    SCOPED_TRACE(address.substr(0, 80));
    EXPECT_EQ(rt::fetch_url_bytes(address), "");
  }
  EXPECT_EQ(rt::fetch_url_bytes_all(bad), std::vector<rt::Bytes>(bad.size()));
  // The streamed part is evaluated only when the check fails, which is when the log has an entry,
  // so indexing the first target is not reached on an empty list.
  EXPECT_EQ(store.request_count(), 0u) << store.targets()[0];
}

TEST_F(FetchTest, BlanksQuotesAndSystemTextBytesAreRequestedAsThemselves) {
  // Bytes outside ASCII are encoded one by one, a missing path becomes a slash, a fragment is
  // dropped, and an existing %20 is not encoded a second time. An @ after the path or fragment has
  // begun is not taken as the end of a user name.
  struct Case {
    std::string written;  // after the host, as found in a page
    std::string requested;
  } cases[] = {
      {"/a b.jpg", "/a%20b.jpg"},
      {"/q?name=\"x\"&v='1'", "/q?name=%22x%22&v='1'"},
      {"/<img src=x>", "/%3Cimg%20src=x%3E"},
      {"/\xd6\xd0\xce\xc4.jpg", "/%D6%D0%CE%C4.jpg"},
      {"/x y@evil.example/", "/x%20y@evil.example/"},
      {"/pic.png ", "/pic.png%20"},
      {"#@evil.example/", "/"},
      {"?a=1#frag", "/?a=1"},
      {"/already%20encoded", "/already%20encoded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    store.clear_log();
    store.route(c.requested, ok("found " + c.requested));
    EXPECT_EQ(rt::fetch_url_bytes(store.base_url() + c.written), "found " + c.requested);
    // The log was cleared for this case, so one exact entry shows that the store itself was asked,
    // once, in the encoded form.
    EXPECT_EQ(store.targets(), std::vector<std::string>{c.requested});
  }
  // Scheme and host are matched without regard to case.
  store.route("/", ok("root"));
  // The address ends after the port, so this also covers an empty path being requested as a slash.
  EXPECT_EQ(rt::fetch_url_bytes("HTTP://127.0.0.1:" + std::to_string(store.port())), "root");
}

TEST_F(FetchTest, CompressedBodiesAreDecoded) {
  // printf 'Theme gallery, page 1: compressed by the store.\n' | gzip -n -9
  const unsigned char gzipped[] = {
      0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0x0b, 0xc9, 0x48, 0xcd,
      0x4d, 0x55, 0x48, 0x4f, 0xcc, 0xc9, 0x49, 0x2d, 0xaa, 0xd4, 0x51, 0x28, 0x48, 0x4c,
      0x4f, 0x55, 0x30, 0xb4, 0x52, 0x48, 0xce, 0xcf, 0x2d, 0x28, 0x4a, 0x2d, 0x2e, 0x4e,
      0x4d, 0x51, 0x48, 0xaa, 0x54, 0x28, 0xc9, 0x48, 0x55, 0x28, 0x2e, 0xc9, 0x2f, 0x4a,
      0xd5, 0xe3, 0x02, 0x00, 0xaa, 0x5f, 0x3d, 0xf5, 0x30, 0x00, 0x00, 0x00};
  // The size is given because the data contains zero bytes. The content type stays the default
  // binary one, as the store would compress text itself and the body would be packed twice.
  Response r = ok(std::string(reinterpret_cast<const char*>(gzipped), sizeof gzipped));
  r.headers = {{"Content-Encoding", "gzip"}};
  store.route("/page.gz", r);
  const std::string plain = "Theme gallery, page 1: compressed by the store.\n";
  EXPECT_EQ(rt::fetch_url_bytes(url("/page.gz")), plain);
  EXPECT_EQ(rt::fetch_url_bytes_all({url("/page.gz")})[0], plain);

  Response corrupt = r;
  corrupt.body[20] ^= 0x55;
  // Cutting 68 bytes to 40 also removes the checksum and length at the end of the gzip data.
  // Whatever was decoded before the damage must be dropped and not returned as a short body.
  corrupt.body.resize(40);
  store.route("/corrupt.gz", corrupt);
  EXPECT_EQ(rt::fetch_url_bytes(url("/corrupt.gz")), "");
}

TEST_F(FetchTest, AbortEndsRunningAndLaterReads) {
  Response stalled = ok(std::string(1000, 's'));
  stalled.stall = true;
  store.route("/stalled", stalled);
  store.route("/fine", ok("fine"));

  auto single = std::async(std::launch::async, [&] { return rt::fetch_url_bytes(url("/stalled")); });
  auto several = std::async(std::launch::async, [&] {
    return rt::fetch_url_bytes_all({url("/fine"), url("/stalled")});
  });
  // The three requests are the single stalled read and the two of the other call. Aborting before
  // they are all under way would test only the refusal of new reads, not the ending of running
  // ones.
  ASSERT_TRUE(store.wait_for_requests(3, 5000));
  rt::abort_all_fetches();
  ASSERT_EQ(single.wait_for(5s), std::future_status::ready);
  ASSERT_EQ(several.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(single.get(), "");
  // Only the stalled slot is checked, since /fine may or may not have been kept when the abort
  // came.
  EXPECT_EQ(several.get()[1], "");

  store.clear_log();
  EXPECT_EQ(rt::fetch_url_bytes(url("/fine")), "");
  EXPECT_EQ(rt::fetch_url_bytes_all({url("/fine")})[0], "");
  // After an abort, reads are refused before anything is sent, not started and then cancelled.
  EXPECT_EQ(store.request_count(), 0u);

  // The abort stays in force for the whole process until it is cleared. Left set, it would make
  // the reads of later tests come back empty.
  rt::fetch_internal::clear_fetch_abort();
  EXPECT_EQ(rt::fetch_url_bytes(url("/fine")), "fine");
}

}  // namespace

namespace {

// Other tests rely on the store ending quickly while clients still hold connections.
TEST(StoreFixtureTest, StopsPromptlyWithIdleAndStalledClients) {
  // Held by pointer so that the test can destroy the store at a chosen moment and time it.
  auto store = std::make_unique<StoreFixture>();
  Response stalled = ok(std::string(1000, 's'));
  stalled.stall = true;
  store->route("/stalled", stalled);
  store->route("/idle", ok("idle"));
  ASSERT_EQ(rt::fetch_url_bytes(store->base_url() + "/idle"), "idle");  // stays kept alive
  // The address is built here and moved into the task, so the reading thread never touches the
  // store object that is destroyed below.
  auto reader = std::async(std::launch::async, [url = store->base_url() + "/stalled"] {
    return rt::fetch_url_bytes(url);
  });
  // The idle read and the stalled one make two. Waiting for both ensures the store is stopped
  // while the second client is in the middle of its read.
  ASSERT_TRUE(store->wait_for_requests(2, 5000));

  auto start = std::chrono::steady_clock::now();
  store.reset();
  EXPECT_LT(ms_since(start), 1000);
  ASSERT_EQ(reader.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(reader.get(), "");  // half a body is no body
}

}  // namespace
