// Reads stay inside the store's zone: the classification of addresses, and real reads from a
// store treated as public towards a second loopback server, directly and through a proxy.

#include <gtest/gtest.h>
#include <netdb.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/fetch.h"
#include "runtime/fetch_limits.h"
#include "runtime/net_zone.h"
#include "tests/support/store_fixture.h"

namespace {

using rt::net_zone::Zone;
using store_test::Response;
using store_test::StoreFixture;

// The zone of `address` as getaddrinfo reads it (so also hexadecimal, octal and shortened
// IPv4 forms), or nullopt when it is no address.
std::optional<Zone> zone_of_text(const std::string& address) {
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0) return std::nullopt;
  Zone zone = rt::net_zone::zone_of(found->ai_addr);
  freeaddrinfo(found);
  return zone;
}

TEST(NetZone, AStoreReachesOnlyAddressesNoMorePrivateThanItsOwn) {
  const struct {
    const char* address;
    bool from_public, from_private;  // from a loopback store everything may be read
  } cases[] = {
      // Loopback, in the forms a link may write it.
      {"127.0.0.1", false, false},
      {"127.255.255.254", false, false},
      {"0.0.0.0", false, false},
      {"::1", false, false},
      {"::", false, false},
      {"::ffff:127.0.0.1", false, false},
      {"::ffff:0.0.0.0", false, false},
      {"0x7f000001", false, false},
      {"2130706433", false, false},
      {"0177.0.0.1", false, false},
      {"127.1", false, false},
      {"0", false, false},
      // The private ranges and their edges.
      {"10.0.0.0", false, true},
      {"10.255.255.255", false, true},
      {"0xa000001", false, true},
      {"9.255.255.255", true, true},
      {"11.0.0.0", true, true},
      {"172.15.255.255", true, true},
      {"172.16.0.0", false, true},
      {"172.31.255.255", false, true},
      {"172.32.0.0", true, true},
      {"192.167.255.255", true, true},
      {"192.168.0.0", false, true},
      {"192.168.255.255", false, true},
      {"192.169.0.0", true, true},
      {"169.253.255.255", true, true},
      {"169.254.0.0", false, true},
      {"169.254.169.254", false, true},
      {"169.255.0.0", true, true},
      {"100.63.255.255", true, true},
      {"100.64.0.0", false, true},
      {"100.127.255.255", false, true},
      {"100.128.0.0", true, true},
      {"::ffff:10.1.2.3", false, true},
      {"::ffff:192.168.0.1", false, true},
      {"fbff:ffff::1", true, true},
      {"fc00::1", false, true},
      {"fd00::1", false, true},
      {"fdff:ffff::1", false, true},
      {"fe7f::1", true, true},
      {"fe80::1", false, true},
      {"febf:ffff::1", false, true},
      {"fec0::1", true, true},
      // Public.
      {"8.8.8.8", true, true},
      {"126.255.255.255", true, true},
      {"128.0.0.0", true, true},
      {"::2", true, true},
      {"::ffff:8.8.8.8", true, true},
      {"2001:db8::1", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const auto zone = zone_of_text(c.address);
    ASSERT_TRUE(zone.has_value());
    EXPECT_EQ(rt::net_zone::may_reach(Zone::public_network, *zone), c.from_public);
    EXPECT_EQ(rt::net_zone::may_reach(Zone::private_network, *zone), c.from_private);
    EXPECT_TRUE(rt::net_zone::may_reach(Zone::loopback, *zone));
  }
}

Response ok(std::string body) {
  Response r;
  r.body = std::move(body);
  r.content_type = "application/octet-stream";
  return r;
}

Response redirect(const std::string& location) {
  Response r;
  r.status = 302;
  r.headers = {{"Location", location}};
  return r;
}

// Reads `links` one by one and all at once, both ways; every way must give the same.
std::vector<rt::Bytes> read_every_way(const std::vector<rt::Text>& links) {
  std::vector<rt::Bytes> one_by_one;
  for (const auto& link : links) one_by_one.push_back(rt::fetch_url_bytes(link));
  EXPECT_EQ(rt::fetch_url_bytes_all(links), one_by_one);
  std::vector<rt::Bytes> each(links.size());
  rt::fetch_url_bytes_each(links, [&](size_t i, rt::Bytes body) { each[i] = std::move(body); });
  EXPECT_EQ(each, one_by_one);
  return one_by_one;
}

// This machine's name when it resolves to 127.0.0.1 alone (where the second server listens):
// a link host that shows nothing of the address it reaches.
std::optional<std::string> loopback_host_name() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return std::nullopt;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0) return std::nullopt;
  bool only_loopback = true;
  for (addrinfo* entry = found; entry; entry = entry->ai_next) {
    char text[64] = {};
    getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST);
    only_loopback = only_loopback && std::string(text) == "127.0.0.1";
  }
  freeaddrinfo(found);
  return only_loopback ? std::optional<std::string>(name) : std::nullopt;
}

// A store on loopback treated as public, and a second loopback server its links point at.
class ZoneReads : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::register_store_address(store.base_url());
    rt::fetch_internal::use_store_zone_for_tests(Zone::public_network);
    store.route("/own", ok("own"));
    store.route("/own-again", redirect(store.base_url() + "/own"));
    elsewhere.set_default(ok("elsewhere"));
  }
  void TearDown() override { rt::fetch_internal::use_store_zone_for_tests(std::nullopt); }

  // The links to the second server, written out and through the store's redirects.
  std::vector<rt::Text> links_elsewhere() {
    const std::string port = std::to_string(elsewhere.port());
    std::vector<std::string> hops = {
        "http://127.0.0.1:" + port + "/direct", "http://localhost:" + port + "/name",
        "http://0x7f000001:" + port + "/hex",   "http://2130706433:" + port + "/integer",
        "http://127.1:" + port + "/short",      "http://0.0.0.0:" + port + "/zero",
        "http://[::ffff:127.0.0.1]:" + port + "/mapped",
    };
    std::vector<rt::Text> links = {hops[0], hops[1], hops[5]};
    if (auto name = loopback_host_name()) {
      links.push_back("http://" + *name + ":" + port + "/host-name");
      hops.push_back(links.back());
    }
    for (size_t i = 0; i < hops.size(); ++i) {
      const std::string target = "/hop" + std::to_string(i);
      store.route(target, redirect(hops[i]));
      links.push_back(store.base_url() + target);
    }
    return links;
  }

  StoreFixture store, elsewhere;
};

TEST_F(ZoneReads, LinksOutsideTheStoresZoneNeverReachTheirServer) {
  const auto links = links_elsewhere();
  for (Zone zone : {Zone::public_network, Zone::private_network}) {
    rt::fetch_internal::use_store_zone_for_tests(zone);
    for (const auto& body : read_every_way(links)) EXPECT_EQ(body, "");
  }
  EXPECT_EQ(elsewhere.request_count(), 0u);
  EXPECT_EQ(elsewhere.connection_count(), 0);
  // The store's own endpoint stays readable, also after a redirect.
  EXPECT_EQ(read_every_way({store.base_url() + "/own", store.base_url() + "/own-again"}),
            (std::vector<rt::Bytes>{"own", "own"}));

  // From a loopback store the same links do arrive ...
  rt::fetch_internal::use_store_zone_for_tests(Zone::loopback);
  for (const auto& body : read_every_way(links)) EXPECT_EQ(body, "elsewhere");
  const size_t arrived = elsewhere.request_count();
  EXPECT_EQ(arrived, 3 * links.size());
  // ... and the connections they leave open are not used once the store is public again.
  rt::fetch_internal::use_store_zone_for_tests(Zone::public_network);
  for (const auto& body : read_every_way(links)) EXPECT_EQ(body, "");
  EXPECT_EQ(elsewhere.request_count(), arrived);
}

TEST_F(ZoneReads, ReadsOnSeveralThreadsStayBoundedWhileTheStoreIsRegisteredAgain) {
  const std::vector<rt::Text> links = {store.base_url() + "/own", elsewhere.base_url() + "/x"};
  std::vector<std::thread> readers;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      for (int i = 0; i < 5; ++i)
        if (rt::fetch_url_bytes_all(links) != std::vector<rt::Bytes>{"own", ""}) ++wrong;
    });
  for (int i = 0; i < 20; ++i) rt::register_store_address(store.base_url());
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(elsewhere.connection_count(), 0);
}

TEST_F(ZoneReads, AStoreThatCannotBeResolvedCountsAsPublic) {
  rt::fetch_internal::use_store_zone_for_tests(std::nullopt);
  rt::register_store_address("http://zone-test.invalid");
  EXPECT_EQ(rt::fetch_url_bytes(elsewhere.base_url() + "/x"), "");
  // A loopback store reads anything.
  rt::register_store_address(store.base_url());
  EXPECT_EQ(rt::fetch_url_bytes(elsewhere.base_url() + "/x"), "elsewhere");
}

// Sets the environment's proxies for one test and puts them back afterwards.
class ProxyEnvironment {
 public:
  explicit ProxyEnvironment(const std::string& http_proxy) {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    setenv("http_proxy", http_proxy.c_str(), 1);
  }
  ~ProxyEnvironment() {
    for (const auto& [name, value] : saved_)
      value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  }

 private:
  static constexpr const char* kNames[] = {"http_proxy", "https_proxy", "HTTPS_PROXY",
                                           "all_proxy",  "ALL_PROXY",   "no_proxy", "NO_PROXY"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(ZoneReads, ThroughAProxyTheLinksOwnHostIsBoundedAndTheProxyItselfIsReached) {
  StoreFixture proxy;
  proxy.set_default(ok("proxied"));
  ProxyEnvironment environment(proxy.base_url());
  const std::string elsewhere_port = std::to_string(elsewhere.port());
  // The proxy answers the store's redirect, to be followed over the same kept-alive connection.
  proxy.route(store.base_url() + "/hop", redirect("http://127.0.0.1:" + elsewhere_port + "/x"));

  EXPECT_EQ(read_every_way({"http://127.0.0.1:" + elsewhere_port + "/x",
                            "http://localhost:" + elsewhere_port + "/x",
                            "http://[::1]:" + elsewhere_port + "/x", store.base_url() + "/hop"}),
            (std::vector<rt::Bytes>(4, "")));
  EXPECT_EQ(proxy.targets(), std::vector<std::string>(3, store.base_url() + "/hop"));

  // A host name is the proxy's to resolve, and the store's own endpoint is the store's.
  proxy.clear_log();
  EXPECT_EQ(read_every_way({"http://zone-test.invalid/x", store.base_url() + "/own"}),
            (std::vector<rt::Bytes>{"proxied", "proxied"}));
  EXPECT_EQ(proxy.request_count(), 6u);
  EXPECT_EQ(elsewhere.connection_count(), 0);
  EXPECT_EQ(store.connection_count(), 0);
}

}  // namespace
