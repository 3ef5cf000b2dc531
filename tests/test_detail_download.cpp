// The download button: the clipboard, the download manager through aria2, and the message
// when there is none.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <algorithm>
#include <string>
#include <vector>

#include "runtime/aria2_agent.h"
#include "runtime/automation.h"
#include "tests/support/test_detail_aria2.h"
#include "tests/support/test_detail_support.h"

namespace {

using namespace detail_test;

void press_download() {
  detail_click_adapter(detail_hwnd, download_button->Identity(), 0, 0, kit::kTextButton);
}

class DetailDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    program_store();
    page_.download_link = "/down/theme-0042.zip";
    serve_page("/detail/download.html", page_);
  }
  Page page_;
};

TEST_F(DetailDownload, Aria2GetsExactlyTheBoxTextOnEveryClick) {
  aria2_test::Aria2 aria2;
  ASSERT_TRUE(aria2.started());
  with_detail_window("/detail/download.html", [&] {
    const rt::Text loaded = store_base_url + "/down/theme-0042.zip";
    // The load has put the address on the clipboard already: the press must put it back.
    rt::set_clipboard_text("something else");
    press_download();
    EXPECT_EQ(rt::clipboard_text(), loaded);
    // The user types another address over it.
    const rt::Text edited = store_base_url + "/down/edited.zip";
    address_box->EditText(edited);
    press_download();
    EXPECT_EQ(rt::clipboard_text(), edited);
    std::vector<std::string> expected{loaded, edited};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(aria2.task_uris(), expected);
    EXPECT_EQ(open_message_box(), nullptr);
  });
}

// Stands in for the download manager to see each call as it is made.
struct RecordingAgent : rt::AutomationAgent {
  static inline std::vector<std::vector<rt::Text>> calls;
  rt::Text invoke(std::string_view method, const std::vector<rt::Text>& arguments) override {
    std::vector<rt::Text> call{rt::Text(method)};
    call.insert(call.end(), arguments.begin(), arguments.end());
    calls.push_back(call);
    return {};
  }
};

TEST_F(DetailDownload, EachClickAddsOneTaskAndCommitsOnAFreshObject) {
  RecordingAgent::calls.clear();
  rt::register_agent("ThunderAgent.Agent",
                     [] { return std::unique_ptr<rt::AutomationAgent>(new RecordingAgent); });
  with_detail_window("/detail/download.html", [&] {
    const rt::Text gb_text = rt::from_utf8("主题 下载");  // any text, handed over unchanged
    for (const rt::Text& text : {gb_text, rt::Text()}) {
      address_box->EditText(text);
      press_download();
      EXPECT_EQ(rt::clipboard_text(), text);
    }
  });
  rt::register_agent("ThunderAgent.Agent", &rt::make_aria2_agent);
  const rt::Text gb_text = rt::from_utf8("主题 下载");
  EXPECT_EQ(RecordingAgent::calls,
            (std::vector<std::vector<rt::Text>>{{txt::add_task, gb_text},
                                                {txt::commit_tasks},
                                                {txt::add_task, ""},
                                                {txt::commit_tasks}}));
}

TEST_F(DetailDownload, WithoutTheDownloadManagerTheUserIsTold) {
  aria2_test::ConfigHome home;  // points at a port nothing listens on
  home.write("rpc-listen-port=" + std::to_string(aria2_test::free_loopback_port()) + "\n");
  with_detail_window("/detail/download.html", [&] {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool closed = false;
    // Closes the message as a user would, once it is up.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (QMessageBox* box = open_message_box()) {
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
        closed = true;
        poll.stop();
      }
    });
    poll.start(10);
    rt::set_clipboard_text("before");
    press_download();
    EXPECT_TRUE(closed);
    EXPECT_EQ(text, QString::fromUtf8("您还没有安装迅雷"));
    EXPECT_EQ(title, QString::fromUtf8("提示"));
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(rt::clipboard_text(), store_base_url + "/down/theme-0042.zip");
  });
}

}  // namespace
