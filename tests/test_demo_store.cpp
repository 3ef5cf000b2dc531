// The demo store, run as its own process: its pages must read, with the program's own patterns,
// the way the program expects, and its pictures, downloads and options must work.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QImage>
#include <cctype>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "resources/texts.h"
#include "runtime/codepage.h"
#include "runtime/regex.h"
#include "runtime/text.h"
#include "tests/support/wait.h"

// Starts the store executable, sends it HTTP requests and checks the answers. StoreProcess spawns
// a child on a free port and waits until it responds; the DemoStore fixture keeps one such child
// for its whole suite, while the options test starts two of its own. Pages pass through
// system_text and search_all, which convert them and cut them into capture groups, and card_rows
// turns those groups into UTF-8 rows for the assertions. RawConnection carries the hand-written
// requests. The fixture's tests share one process and one client, so a test that stopped the store
// would fail those after it.
extern char** environ;

namespace {

// The zeroed address leaves the port at 0, so bind lets the kernel pick an unused one and
// getsockname reads back which. The result is 0 if either call fails. The port is not reserved
// once this returns.
int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  // The socket has to be closed before the store starts, or the store could not bind the same
  // port.
  close(fd);
  return port;
}

// One demo-store process on a free loopback port, stopped with SIGTERM.
class StoreProcess {
 public:
  explicit StoreProcess(std::vector<std::string> extra = {}) {
    // Each attempt asks for a new port, and the loop ends at the first that leaves ready_ true.
    // Failure does not throw, so tests must check ready() before they send anything.
    for (int attempt = 0; attempt < 3 && !ready_; ++attempt) start(extra);
  }
  ~StoreProcess() { stop(); }
  bool ready() const { return ready_; }
  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Created on first use, because port_ is settled only after the constructor's attempts. Later
  // requests to this process reuse the same client.
  httplib::Client& client() {
    if (!client_) client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    return *client_;
  }
  // The result converts to false when no response arrived at all; an HTTP error such as 404 still
  // converts to true. Callers must test it before reading the status or body.
  httplib::Result get(const std::string& target, const httplib::Headers& headers = {}) {
    return client().Get(target.c_str(), headers);
  }

 private:
  void start(const std::vector<std::string>& extra) {
    port_ = free_port();
    std::vector<std::string> args = {DEMO_STORE_PATH, "--port", std::to_string(port_)};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // These pointers refer to the strings inside args, so args must not change or go out of scope
    // before posix_spawn has returned. The null pointer added below ends the list, as exec-style
    // argument arrays require.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // posix_spawn returns an error number rather than setting errno. On failure pid_ goes back to
    // -1 so that stop() signals nothing.
    if (posix_spawn(&pid_, DEMO_STORE_PATH, nullptr, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
      return;
    }
    httplib::Client probe("127.0.0.1", port_);
    // Zero seconds plus 200000 microseconds: a probe gives up connecting after 0.2 s, so the wait
    // can soon try again.
    probe.set_connection_timeout(0, 200000);
    ready_ = test_support::wait_until(
        [&] {
          int status = 0;
          if (waitpid(pid_, &status, WNOHANG) == pid_) return true;  // exited: port taken?
          // Any response counts as a sign of life. Page 31 lies just past the last listing page
          // and answers 404, which is enough to show that the server is listening.
          return static_cast<bool>(probe.Get("/compound?page=31"));
        },
        15000);
    if (ready_ && waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      ready_ = false;
    }
  }
  // SIGTERM is followed by a blocking waitpid, so the child is gone and reaped when this returns.
  // Resetting pid_ makes a second call do nothing. The test for a positive pid_ matters because
  // kill with -1 would signal every process this user may signal.
  void stop() {
    client_.reset();
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

  pid_t pid_ = -1;
  int port_ = 0;
  bool ready_ = false;
  std::unique_ptr<httplib::Client> client_;
};

// One raw connection to the store, for requests no client library sends: it writes bytes as
// they stand and reads what comes back until the store closes the connection.
class RawConnection {
 public:
  explicit RawConnection(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    const int small_buffer = 64 * 1024;  // so that unread bytes cannot pile up in the kernel
    setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &small_buffer, sizeof small_buffer);
    // Five seconds for each blocking send or receive. Without the limits, a store that kept the
    // connection open would hang the test instead of failing it.
    const timeval timeout{5, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connect is only recorded, so tests assert connected() before sending.
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawConnection() { close(fd_); }
  bool connected() const { return connected_; }

  // How many bytes went out before the connection took no more.
  size_t send_all(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      // Each call may take only part of the bytes, so the loop resumes at the offset reached.
      // MSG_NOSIGNAL makes a write to a closed connection return an error; otherwise SIGPIPE would
      // end the whole test process.
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    return sent;
  }
  // Everything the store sends; `closed` tells whether it then closed the connection.
  std::string read_until_closed(bool& closed) {
    std::string answer;
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, n);
    // recv returns 0 for an orderly close and -1 for a timeout or a reset, so only the orderly
    // close sets this to true. Bytes received before an error are still returned.
    closed = n == 0;
    return answer;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// The program's view of a page: converted to the system's code page, then searched.
rt::Text system_text(const std::string& utf8_page) {
  return rt::convert_code_page(utf8_page, "UTF-8", "GB18030");
}

using Groups = std::vector<rt::Text>;  // groups 1..n of one match, at index group - 1

// Returns one Groups entry per match, in the order found, and an empty vector when nothing
// matches. A pattern that does not compile is recorded as a failure without ending the test, since
// the fatal gtest assertions cannot be used in a function that returns a value.
std::vector<Groups> search_all(const rt::Text& pattern, const rt::Text& text) {
  rt::RegexObject regex = rt::regex_construct();
  EXPECT_TRUE(rt::regex_compile(regex, pattern));
  std::vector<Groups> result;
  for (const rt::Match& match : rt::regex_search_all(regex, text)) {
    Groups groups;
    // Group 0 is the whole match and is left out, which shifts the indexes: group 1 is found at
    // index 0.
    for (size_t g = 1; g < match.groups.size(); ++g)
      groups.push_back(rt::match_group_text(match, text, static_cast<int>(g)));
    result.push_back(groups);
  }
  return result;
}

// The field order must stay in step with the braced initialisation in card_rows; all four are
// strings, so a swap would still compile.
struct Row {
  std::string detail_link, name, thumbnail, charge;  // UTF-8
};

// Indexes 1, 2, 4 and 7 are groups 2, 3, 5 and 8 of the card pattern. Changing the groups in that
// pattern means changing these numbers too.
std::vector<Row> card_rows(const std::string& page) {
  std::vector<Row> rows;
  for (const Groups& g : search_all(txt::card_pattern, system_text(page)))
    rows.push_back({rt::to_utf8(g[1]), rt::to_utf8(g[2]), rt::to_utf8(g[4]), rt::to_utf8(g[7])});
  return rows;
}

// The prefix takes 7 characters and the suffix 5, hence the 12: "/theme/1001.html" has 16
// characters, so 4 are taken from position 7, giving 1001. The link must already have this form,
// as std::stoi throws when it finds no digits.
int theme_number(const std::string& detail_link) {
  return std::stoi(detail_link.substr(7, detail_link.size() - 12));  // "/theme/ID.html"
}

class DemoStore : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, so the start-up cost is paid once. The matching
  // delete is what stops the child process.
  static void SetUpTestSuite() { store_ = new StoreProcess(); }
  static void TearDownTestSuite() {
    delete store_;
    store_ = nullptr;
  }
  // A fatal failure in SetUp makes gtest skip the test body, so no test sends requests to a store
  // that never came up.
  void SetUp() override { ASSERT_TRUE(store_->ready()) << "demo-store did not start"; }

  // Returns an empty string when there was no response. With a status other than 200 it records a
  // failure but still returns the body, so callers check the size or content they need.
  std::string body(const std::string& target) {
    auto result = store_->get(target);
    EXPECT_TRUE(result) << target;
    if (!result) return {};
    EXPECT_EQ(result->status, 200) << target;
    return result->body;
  }
  std::vector<Row> rows(const std::string& target) { return card_rows(body(target)); }

  static StoreProcess* store_;
};
StoreProcess* DemoStore::store_ = nullptr;

// The first and last pages of the three listings, plus one from the middle. The first two entries
// name the same page in two ways.
const std::vector<std::string> kListingTargets = {
    "/compound",          "/compound?page=1",          "/compound?page=17",
    "/compound?page=30",  "/compound?page=1&sort=New", "/compound?page=30&sort=New",
    "/compound?page=1&sort=Hot", "/compound?page=30&sort=Hot"};

TEST_F(DemoStore, ListingPagesCutIntoThirtySixRows) {
  const std::regex detail_link(R"(/theme/\d{4}\.html)");
  const std::regex charge("免费|\\d+元|VIP");
  // Thumbnails are absolute addresses that reuse the theme's number: "/theme/1001.html" must come
  // with this prefix followed by "1001.png".
  const std::string thumbnail_prefix = store_->base() + "/img/thumb/";
  // Gathered over all the listing pages and checked after the loop, so a single page may lack one
  // of the kinds.
  bool free = false, paid = false, chinese = false, latin = false;
  for (const std::string& target : kListingTargets) {
    SCOPED_TRACE(target);
    const std::vector<Row> page = rows(target);
    ASSERT_EQ(page.size(), 36u);
    for (const Row& row : page) {
      EXPECT_TRUE(std::regex_match(row.detail_link, detail_link)) << row.detail_link;
      EXPECT_FALSE(row.name.empty());
      // A bracket or quote in the name would mean that the pattern had captured markup along with
      // it.
      EXPECT_EQ(row.name.find_first_of("<>\""), std::string::npos) << row.name;
      EXPECT_EQ(row.thumbnail, thumbnail_prefix + row.detail_link.substr(7, 4) + ".png");
      EXPECT_TRUE(std::regex_match(row.charge, charge)) << row.charge;
      free |= row.charge == "免费";
      paid |= row.charge != "免费";
      // The unsigned type is needed: where char is signed, bytes of multi-byte UTF-8 characters
      // are negative, so the comparison with 0x80 would fail and std::isalpha would be undefined.
      for (unsigned char c : row.name) {
        chinese |= c >= 0x80;
        latin |= std::isalpha(c) != 0;
      }
    }
  }
  EXPECT_TRUE(free && paid && chinese && latin);

  // The front listing's first page is the same with or without its page number.
  std::vector<std::string> plain, numbered;
  for (const Row& r : rows("/compound")) plain.push_back(r.detail_link);
  for (const Row& r : rows("/compound?page=1")) numbered.push_back(r.detail_link);
  EXPECT_EQ(plain, numbered);
}

TEST_F(DemoStore, ListingsAndPagesShowDifferentThemes) {
  std::map<std::string, std::vector<int>> shown;
  for (const char* listing : {"", "&sort=New", "&sort=Hot"})
    for (int page : {1, 2, 30}) {
      const std::string target = "/compound?page=" + std::to_string(page) + listing;
      for (const Row& row : rows(target)) shown[target].push_back(theme_number(row.detail_link));
    }
  // The pages of one listing never repeat a theme; the listings begin differently.
  for (const char* listing : {"", "&sort=New", "&sort=Hot"}) {
    // A new set for each listing: a theme may appear in several listings, but within one listing a
    // second insert of the same number reports false.
    std::set<int> seen;
    for (int page : {1, 2, 30})
      for (int id : shown["/compound?page=" + std::to_string(page) + listing])
        EXPECT_TRUE(seen.insert(id).second) << listing << " repeats " << id;
  }
  // Vectors compare in order, so the same themes in another sequence count as different.
  EXPECT_NE(shown["/compound?page=1"], shown["/compound?page=1&sort=New"]);
  EXPECT_NE(shown["/compound?page=1"], shown["/compound?page=1&sort=Hot"]);
  EXPECT_NE(shown["/compound?page=1&sort=New"], shown["/compound?page=1&sort=Hot"]);
}

TEST_F(DemoStore, UnknownAddressesAnswerNotFound) {
  // Besides plainly unknown paths, these probe the edges: pages 0 and 31 around the range 1 to 30,
  // a leading zero, parameters in another order or in excess, and the theme numbers 1000 and 2201.
  // Theme 1001 has six previews, so 0 and 7 fall just outside them.
  for (const char* target :
       {"/compound?page=0", "/compound?page=31", "/compound?page=abc", "/compound?page=",
        "/compound?page=01", "/compound?page=31&sort=Hot", "/compound?page=1&sort=Old",
        "/compound?sort=New&page=1", "/compound?page=1&sort=New&x=1", "/compound/",
        "/", "/theme/1000.html", "/theme/2201.html", "/theme/abc.html", "/theme/1001.htm",
        "/theme/1001.html?x=1", "/img/thumb/9999.png", "/img/preview/1001-0.jpg",
        "/img/preview/1001-7.jpg", "/img/preview/1001.jpg", "/download/1.zip"}) {
    auto result = store_->get(target);
    ASSERT_TRUE(result) << target;
    EXPECT_EQ(result->status, 404) << target;
  }
}

TEST_F(DemoStore, DetailPagesReadByTheDetailPatterns) {
  const std::vector<std::string> labels = {"大小：", "版本：", "作者：", "更新：", "下载：", "评分："};
  // Collects how many lazily loaded previews the themes on page 1 have; the last check wants 0, 1,
  // 6 and 9 all among them.
  std::set<size_t> data_src_counts;
  for (const Row& row : rows("/compound?page=1")) {
    SCOPED_TRACE(row.detail_link);
    const std::string id = row.detail_link.substr(7, 4);
    const rt::Text page = system_text(body(row.detail_link));

    const auto block = search_all(txt::preview_block_pattern, page);
    ASSERT_FALSE(block.empty());
    // Searches only the captured preview block, so images elsewhere on the page cannot add to the
    // count. The addresses are ASCII, which has the same bytes in GB18030 and UTF-8, so they can
    // be compared without converting back.
    const auto src = search_all(txt::preview_image_pattern, block[0][0]);
    ASSERT_EQ(src.size(), 5u);
    for (size_t k = 0; k < src.size(); ++k)
      EXPECT_EQ(src[k][0], store_->base() + "/img/preview/" + id + "-" + std::to_string(k + 1) +
                               ".jpg");
    const auto data_src = search_all(txt::data_src_image_pattern, block[0][0]);
    // Numbering goes on after the five plain images: k = 0 expects "-6.jpg", and with the limit of
    // nine the last possible one is "-14.jpg".
    for (size_t k = 0; k < data_src.size(); ++k)
      EXPECT_EQ(data_src[k][0], store_->base() + "/img/preview/" + id + "-" +
                                    std::to_string(k + 6) + ".jpg");
    EXPECT_LE(data_src.size(), 9u);
    data_src_counts.insert(data_src.size());

    const auto download = search_all(txt::download_link_pattern, page);
    ASSERT_FALSE(download.empty());
    EXPECT_EQ(download[0][0], "/download/" + id + ".zip");

    const auto info = search_all(txt::detail_info_pattern, page);
    ASSERT_EQ(info.size(), 1u);
    // Must hold before the loop below, which reads up to index 22.
    ASSERT_EQ(info[0].size(), 23u);
    EXPECT_NE(rt::to_utf8(info[0][1]).find(id), std::string::npos);  // the introduction
    for (int line = 0; line < 6; ++line) {
      EXPECT_EQ(rt::to_utf8(info[0][6 + 3 * line]), labels[line]);
      const std::string value = rt::to_utf8(info[0][7 + 3 * line]);
      EXPECT_FALSE(value.empty());
      EXPECT_EQ(value.find('<'), std::string::npos) << value;
    }
  }
  for (size_t count : {0u, 1u, 6u, 9u}) EXPECT_TRUE(data_src_counts.count(count)) << count;
}

TEST_F(DemoStore, PicturesDecodeAndShowTheirTheme) {
  const std::vector<Row> page = rows("/compound?page=1");
  ASSERT_GE(page.size(), 2u);
  const std::string path_of = store_->base();
  // Takes an absolute address and strips the store's base, since get() wants only the path. A
  // failed request or an undecodable picture yields a null image, whose size is 0 by 0, so the
  // size checks that follow fail as well.
  auto picture = [&](const std::string& address, const char* type) {
    auto result = store_->get(address.substr(path_of.size()));
    EXPECT_TRUE(result && result->status == 200) << address;
    if (!result) return std::pair<std::string, QImage>();
    EXPECT_EQ(result->get_header_value("Content-Type"), type);
    return std::pair(result->body, QImage::fromData(QByteArray::fromStdString(result->body)));
  };
  const auto [first_bytes, first] = picture(page[0].thumbnail, "image/png");
  const auto [second_bytes, second] = picture(page[1].thumbnail, "image/png");
  EXPECT_EQ(first.size(), QSize(224, 288));
  EXPECT_EQ(second.size(), QSize(224, 288));
  EXPECT_NE(first, second);

  // A theme with lazily loaded previews: the first five are small, the later ones larger.
  const std::string id = "1001";  // one further preview
  // Previews 1 and 2 come from the plain group and 6 is the first lazily loaded one, so both sizes
  // are covered.
  const auto [small_bytes, small] = picture(path_of + "/img/preview/" + id + "-1.jpg", "image/jpeg");
  const auto [other_bytes, other] = picture(path_of + "/img/preview/" + id + "-2.jpg", "image/jpeg");
  const auto [large_bytes, large] = picture(path_of + "/img/preview/" + id + "-6.jpg", "image/jpeg");
  EXPECT_EQ(small.size(), QSize(242, 430));
  EXPECT_EQ(large.size(), QSize(360, 640));
  EXPECT_NE(small_bytes, other_bytes);
}

TEST_F(DemoStore, DownloadIsANamedZipFile) {
  auto result = store_->get("/download/1004.zip");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->get_header_value("Content-Disposition"),
            "attachment; filename=\"theme-1004.zip\"");
  const std::string& zip = result->body;
  // 22 bytes is the length of a zip end record without a comment. The check also keeps the
  // subtraction below from wrapping round.
  ASSERT_GT(zip.size(), 22u);
  EXPECT_EQ(zip.substr(0, 4), std::string("PK\3\4", 4));
  // The end record starts exactly 22 bytes before the end only when the archive has no comment, so
  // this also requires that there is none.
  EXPECT_EQ(zip.substr(zip.size() - 22, 4), std::string("PK\5\6", 4));  // end of directory
}

// Only GET and HEAD without a body are served; anything else is answered before its body is
// read, and the connection ends, so that no body is held and none is taken for a request.
TEST_F(DemoStore, RequestsWithAnotherMethodOrABodyAreRefusedUnread) {
  // Each head omits the Host line and the closing blank line, which the loop adds. The status text
  // is 13 characters long, including the space after the code, and the comparison below cuts the
  // answer to the same length.
  const struct {
    std::string head;
    const char* status_line;
  } cases[] = {
      {"POST /compound HTTP/1.1\r\nContent-Length: 5\r\n", "HTTP/1.1 405 "},
      {"PUT /download/1004.zip HTTP/1.1\r\nContent-Length: 5\r\n", "HTTP/1.1 405 "},
      {"DELETE /download/1004.zip HTTP/1.1\r\n", "HTTP/1.1 405 "},
      {"OPTIONS * HTTP/1.1\r\n", "HTTP/1.1 405 "},
      {"POST /compound HTTP/1.1\r\nTransfer-Encoding: chunked\r\n", "HTTP/1.1 405 "},
      {"GET /compound HTTP/1.1\r\nTransfer-Encoding: chunked\r\n", "HTTP/1.1 413 "},
      {"GET /compound HTTP/1.1\r\nContent-Length: 5\r\n", "HTTP/1.1 413 "},
      {"HEAD /compound HTTP/1.1\r\nContent-Length: 5\r\n", "HTTP/1.1 413 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    // A new connection for each case, because the store is expected to close it after answering.
    RawConnection connection(store_->port());
    ASSERT_TRUE(connection.connected());
    // The head alone: the answer must come without the body.
    const std::string head = c.head + "Host: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(connection.send_all(head), head.size());
    bool closed = false;
    const std::string answer = connection.read_until_closed(closed);
    EXPECT_EQ(answer.substr(0, 13), c.status_line) << answer;
    EXPECT_TRUE(closed) << "the store kept the connection open";
    // Position 9 follows "HTTP/1.1 ", so this compares the status code. The 405 answers must also
    // list the permitted methods.
    if (answer.compare(9, 3, "405") == 0) {
      EXPECT_NE(answer.find("\r\nAllow: GET, HEAD\r\n"), std::string::npos) << answer;
    }
  }

  // A large chunked body is not read: the connection is gone before it is through.
  RawConnection connection(store_->port());
  ASSERT_TRUE(connection.connected());
  connection.send_all("POST /compound HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                      "Transfer-Encoding: chunked\r\n\r\n");
  bool closed = false;
  // Reading to the end first makes sure that the store has answered and closed before any chunk is
  // sent.
  EXPECT_EQ(connection.read_until_closed(closed).substr(0, 13), "HTTP/1.1 405 ");
  EXPECT_TRUE(closed);
  std::string chunks;
  // 1 << 16 is 65536, or 10000 in hexadecimal, which is the chunk size written in front of each
  // chunk. The two must change together.
  const std::string chunk(1 << 16, 'x');
  for (int i = 0; i < 128; ++i) chunks += "10000\r\n" + chunk + "\r\n";  // 8 MiB
  // Some bytes may still be accepted locally before the close is noticed, so the test asks for
  // less than half rather than none.
  EXPECT_LT(connection.send_all(chunks), chunks.size() / 2);

  // The process is shared, so this confirms that it survived the refused requests.
  EXPECT_FALSE(body("/compound?page=2").empty()) << "the store no longer serves";
}

TEST_F(DemoStore, HeadAndRangesOfADownload) {
  const std::string whole = body("/download/1004.zip");
  // More than 30 bytes puts the range 20-29 inside the file, so a 200 answer to the two-range
  // request cannot come from a range past the end.
  ASSERT_GT(whole.size(), 30u);
  auto head = store_->client().Head("/download/1004.zip");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->body, "");
  EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(whole.size()));

  // Both ends of a range are inclusive, so "bytes=0-9" is ten bytes, the same as substr(0, 10).
  const struct {
    const char* range;
    int status;
    std::string body;
  } cases[] = {
      {"bytes=0-9", 206, whole.substr(0, 10)},
      {"bytes=10-", 206, whole.substr(10)},
      {"bytes=0-9,20-29", 200, whole},  // more than one range: the whole body
      {"bytes=0-0,1-1,2-", 200, whole},
  };
  for (const auto& c : cases) {
    auto result = store_->get("/download/1004.zip", {{"Range", c.range}});
    ASSERT_TRUE(result) << c.range;
    EXPECT_EQ(result->status, c.status) << c.range;
    EXPECT_EQ(result->body, c.body) << c.range;
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/zip") << c.range;
  }
}

TEST_F(DemoStore, AddressesPointBackOnlyAtLoopback) {
  const std::string port = std::to_string(store_->port());
  const struct {
    std::string host, origin;
  } cases[] = {
      {"localhost:" + port, "http://localhost:" + port},
      {"127.0.0.1:" + port, "http://127.0.0.1:" + port},
      {"store.example", "http://127.0.0.1:" + port},
      {"127.0.0.1:80\"><script>", "http://127.0.0.1:" + port},
  };
  for (const auto& c : cases) {
    auto result = store_->get("/compound?page=2", {{"Host", c.host}});
    ASSERT_TRUE(result) << c.host;
    const std::vector<Row> page = card_rows(result->body);
    // A full set of rows also shows that the quote and tag in the last Host value did not disturb
    // the page's markup.
    ASSERT_EQ(page.size(), 36u) << c.host;
    // The added slash makes the port match in full: without it, port 4000 would also match an
    // address on port 40001.
    EXPECT_EQ(page[0].thumbnail.substr(0, c.origin.size() + 1), c.origin + "/") << c.host;
  }
}

TEST_F(DemoStore, SameRequestGivesSameBytes) {
  for (const char* target : {"/compound?page=3&sort=Hot", "/theme/1006.html",
                             "/img/thumb/1006.png", "/img/preview/1006-11.jpg",
                             "/download/1006.zip"}) {
    const std::string once = body(target);
    // Two failed requests would both give an empty body and compare equal, so emptiness is ruled
    // out first.
    EXPECT_FALSE(once.empty()) << target;
    EXPECT_EQ(body(target), once) << target;
  }
}

TEST(DemoStoreOptions, DelayHoldsEveryResponseAndBytesMatchAcrossRuns) {
  StoreProcess slow({"--delay-ms", "300"});
  ASSERT_TRUE(slow.ready());
  StoreProcess quick;
  ASSERT_TRUE(quick.ready());
  // Page 31 is included so that a 404 answer is timed as well.
  for (const char* target : {"/compound?page=2", "/compound?page=31", "/img/thumb/1010.png"}) {
    QElapsedTimer timer;
    timer.start();
    auto result = slow.get(target);
    ASSERT_TRUE(result) << target;
    EXPECT_GE(timer.elapsed(), 300) << target;
    // Only pictures are compared between the two processes. A listing page contains absolute
    // addresses with the port, which differs from one process to the other.
    if (result->status == 200 && std::string(target).find("/img/") == 0) {
      auto again = quick.get(target);
      ASSERT_TRUE(again);
      EXPECT_EQ(again->body, result->body) << "a picture differs between runs";
    }
  }
}

}  // namespace
