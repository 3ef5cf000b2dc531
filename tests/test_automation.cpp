// The automation registry and the download agent against a real aria2 on loopback.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <QElapsedTimer>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "runtime/aria2_agent.h"
#include "runtime/automation.h"
#include "runtime/text.h"
#include "tests/support/test_detail_aria2.h"

namespace {

// Checks how the aria2 port and secret are taken from configuration text and files, how program
// ids turn into agent objects, and how queued download tasks reach aria2. The parser cases need
// only text, the file cases write a configuration before reading it back, and the registry cases
// plug in factories of their own. The download cases call app() first: it creates the process's
// one QCoreApplication on first use and returns the same one afterwards. Its argc and argv are
// static because Qt keeps referring to them for as long as the application object lives.
QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "test_automation";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* instance = new QCoreApplication(argc, argv);
  return *instance;
}

// A missing or unusable port leaves 6800, whether it is out of range or has trailing letters:
// "12ab" does not count as 12. A secret keeps everything after the first '=', so "a=b#c" survives
// whole while the blanks and the carriage return around it go. Of two secret lines the later one
// wins.
TEST(Aria2Config, ParsesPortAndSecretLines) {
  struct Case {
    const char* text;
    int port;
    const char* secret;
  } cases[] = {
      {"", 6800, ""},
      {"rpc-listen-port=6911\nrpc-secret=abc\n", 6911, "abc"},
      {"  rpc-listen-port = 7001 \r\n rpc-secret = a=b#c \r\n", 7001, "a=b#c"},
      {"# rpc-listen-port=7002\n#rpc-secret=x\n", 6800, ""},
      {"rpc-listen-port=80\n", 6800, ""},         // privileged ports are not aria2's
      {"rpc-listen-port=70000\n", 6800, ""},
      {"rpc-listen-port=12ab\n", 6800, ""},
      {"rpc-listen-host=10.0.0.1\nrpc-listen-port=7003\n", 7003, ""},  // the host never counts
      {"rpc-listen-port\nrpc-secret\n", 6800, ""},
      {"rpc-secret=first\nrpc-secret=second\n", 6800, "second"},
  };
  for (const Case& c : cases) {
    const rt::Aria2Endpoint endpoint = rt::parse_aria2_config(c.text);
    // The rows have no names, so the configuration text itself identifies a failing one.
    EXPECT_EQ(endpoint.port, c.port) << c.text;
    EXPECT_EQ(endpoint.secret, c.secret) << c.text;
  }
}

TEST(Aria2Config, ReadsTheFileUnderXdgConfigHome) {
  // Must be in place before the first read, since the defaults expected below hold only while no
  // configuration file is found.
  aria2_test::ConfigHome home;
  // No file there: the defaults.
  const rt::Aria2Endpoint defaults = rt::read_aria2_endpoint();
  EXPECT_EQ(defaults.port, 6800);
  EXPECT_EQ(defaults.secret, "");
  home.write("rpc-listen-port=7123\nrpc-secret=xyz\n");
  // The same call now has to see the file written since, so the endpoint cannot be remembered from
  // the first read.
  const rt::Aria2Endpoint endpoint = rt::read_aria2_endpoint();
  EXPECT_EQ(endpoint.port, 7123);
  EXPECT_EQ(endpoint.secret, "xyz");
}

// aria2's order: ~/.aria2/aria2.conf whenever it exists, only otherwise the file under
// XDG_CONFIG_HOME, ~/.config when that is unset (or, as aria2 takes it, not absolute).
TEST(Aria2Config, ReadsTheFileAria2Reads) {
  struct Case {
    const char* what;
    const char* xdg;  // XDG_CONFIG_HOME below the home directory; null: unset
    std::vector<std::pair<const char*, const char*>> files;  // directory below home, port
    int port;
  } cases[] = {
      {"only ~/.config", nullptr, {{".config/aria2", "7201"}}, 7201},
      {"only ~/.aria2", nullptr, {{".aria2", "7202"}}, 7202},
      {"both: ~/.aria2 wins", nullptr, {{".config/aria2", "7203"}, {".aria2", "7204"}}, 7204},
      {"only under XDG_CONFIG_HOME", "xdg", {{"xdg/aria2", "7205"}, {".config/aria2", "7206"}},
       7205},
      {"XDG_CONFIG_HOME and ~/.aria2: ~/.aria2 wins", "xdg",
       {{"xdg/aria2", "7207"}, {".aria2", "7208"}}, 7208},
      {"relative XDG_CONFIG_HOME: ~/.config", "", {{"xdg/aria2", "7209"}, {".config/aria2", "7210"}},
       7210},
  };
  for (const Case& c : cases) {
    // A new home for each row, so that a file left by one row cannot decide the next.
    QTemporaryDir home;
    for (const auto& [dir, port] : c.files) {
      // Opening a file for writing does not create its directories, so the whole path is made
      // first.
      QDir(home.path()).mkpath(dir);
      QFile file(home.path() + "/" + dir + "/aria2.conf");
      file.open(QIODevice::WriteOnly);
      file.write(QByteArray("rpc-listen-port=") + port + "\n");
    }
    const std::string home_path = home.path().toLocal8Bit().toStdString();
    // A non-empty xdg becomes an absolute path below the home directory; an empty one stands for
    // the relative path "xdg", which must be passed over in favour of ~/.config.
    const std::string xdg = !c.xdg ? "" : *c.xdg ? home_path + "/" + c.xdg : "xdg";
    // Both variables have to be set before the endpoint is read. Locals go in reverse order, so
    // these two end before the temporary home is removed.
    aria2_test::ScopedEnv home_env("HOME", home_path.c_str());
    aria2_test::ScopedEnv xdg_env("XDG_CONFIG_HOME", c.xdg ? xdg.c_str() : nullptr);
    EXPECT_EQ(rt::read_aria2_endpoint().port, c.port) << c.what;
  }
}

// A caller need not check for emptiness first: invoking on an empty object gives an empty text,
// and releasing it is allowed.
TEST(Automation, UnknownProgIdGivesAnEmptyObjectAndInvokeDoesNothing) {
  rt::ComObject object;
  rt::com_create(object, "No.Such.Agent");
  EXPECT_TRUE(rt::com_is_empty(object));
  EXPECT_EQ(rt::com_invoke(object, "AddTask", {"x"}), "");
  rt::com_release(object);
  EXPECT_TRUE(rt::com_is_empty(object));
}

// Notes each call as the method name followed by every argument in brackets, so AddTask with "a"
// becomes "AddTask(a)" and a call without arguments is the bare name.
struct Recorder : rt::AutomationAgent {
  // Static because the factory makes the instance and the test never gets hold of it. All
  // recorders share the list, and nothing here empties it.
  static inline std::vector<std::string> calls;
  rt::Text invoke(std::string_view method, const std::vector<rt::Text>& arguments) override {
    std::string call(method);
    for (const auto& a : arguments) call += "(" + a + ")";
    calls.push_back(call);
    return "ok";
  }
};

TEST(Automation, RegisteredFactoryServesItsProgId) {
  rt::register_agent("Test.Recorder", [] { return std::unique_ptr<rt::AutomationAgent>(new Recorder); });
  // A factory may decline by returning null; com_create then leaves the object empty, just as for
  // an unknown id.
  rt::register_agent("Test.Refuses", [] { return std::unique_ptr<rt::AutomationAgent>(); });
  rt::ComObject object;
  rt::com_create(object, "Test.Recorder");
  ASSERT_FALSE(rt::com_is_empty(object));
  EXPECT_EQ(rt::com_invoke(object, "AddTask", {"a"}), "ok");
  rt::com_invoke(object, "CommitTasks");
  EXPECT_EQ(Recorder::calls, (std::vector<std::string>{"AddTask(a)", "CommitTasks"}));
  rt::com_release(object);
  EXPECT_TRUE(rt::com_is_empty(object));

  rt::com_create(object, "Test.Refuses");
  EXPECT_TRUE(rt::com_is_empty(object));
}

TEST(DownloadAgent, HandsEachCommittedTaskToAria2) {
  app();
  aria2_test::Aria2 aria2;
  ASSERT_TRUE(aria2.started());
  const std::string base = "http://127.0.0.1:" + std::to_string(aria2_test::free_loopback_port());
  const std::string first = base + "/down/theme-1.zip";
  // A system text with Chinese characters reaches aria2 as UTF-8.
  const std::string second_utf8 = base + "/down/主题二.zip";
  // aria2 reports the address percent-encoded: the three characters are nine UTF-8 bytes, 主 being
  // E4 B8 BB.
  const std::string second_as_kept = base + "/down/%E4%B8%BB%E9%A2%98%E4%BA%8C.zip";

  rt::ComObject object;
  rt::com_create(object, "ThunderAgent.Agent");
  ASSERT_FALSE(rt::com_is_empty(object));
  rt::com_invoke(object, "AddTask", {first});
  rt::com_invoke(object, "AddTask", {rt::from_utf8(second_utf8)});
  // An unknown method must not queue its argument, or a third address would turn up after the
  // commit.
  rt::com_invoke(object, "NoSuchMethod", {base + "/ignored"});
  EXPECT_TRUE(aria2.task_uris().empty()) << "nothing goes to aria2 before CommitTasks";
  rt::com_invoke(object, "CommitTasks");
  std::vector<std::string> expected{first, second_as_kept};
  // The comparison uses sorted lists, so the order of handing over is not checked. Here '%' sorts
  // before 't', which puts the encoded address first.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(aria2.task_uris(), expected);
  // A second commit hands over only what was added since.
  rt::com_invoke(object, "CommitTasks");
  EXPECT_EQ(aria2.task_uris().size(), 2u);
  // Tasks added but never committed are dropped with the object.
  rt::com_invoke(object, "AddTask", {base + "/never"});
  rt::com_release(object);
  EXPECT_EQ(aria2.task_uris().size(), 2u);
}

TEST(DownloadAgent, NoObjectWithoutAnAnsweringAria2) {
  app();
  struct Case {
    const char* what;
    bool run_aria2;
    bool wrong_secret;
  } cases[] = {{"nothing listens on the configured port", false, false},
               {"the configured secret is refused", true, true}};
  for (const Case& c : cases) {
    // Only one of these two is filled per row: a running aria2 brings its own configuration home,
    // otherwise a separate one is made.
    std::unique_ptr<aria2_test::Aria2> aria2;
    std::unique_ptr<aria2_test::ConfigHome> own_home;
    int port = aria2_test::free_loopback_port();
    if (c.run_aria2) {
      aria2 = std::make_unique<aria2_test::Aria2>();
      ASSERT_TRUE(aria2->started());
      port = aria2->port();
    } else {
      own_home = std::make_unique<aria2_test::ConfigHome>();
    }
    aria2_test::ConfigHome& home = aria2 ? aria2->config() : *own_home;
    // Written once aria2 is already running, so in the second row the process keeps the settings
    // it started with while the agent reads a secret that does not match.
    home.write("rpc-listen-port=" + std::to_string(port) + "\nrpc-secret=" +
               (c.wrong_secret ? "not-the-secret" : "") + "\n");
    QElapsedTimer timer;
    timer.start();
    rt::ComObject object;
    rt::com_create(object, "ThunderAgent.Agent");
    EXPECT_TRUE(rt::com_is_empty(object)) << c.what;
    EXPECT_LT(timer.elapsed(), 5000) << c.what;  // only catches a hang
    // Calls on the empty object must stay without effect; where an aria2 runs, its task list
    // confirms it below.
    rt::com_invoke(object, "AddTask", {"http://127.0.0.1:1/x"});
    rt::com_invoke(object, "CommitTasks");
    if (aria2) {
      EXPECT_TRUE(aria2->task_uris().empty()) << c.what;
    }
  }
}

}  // namespace
