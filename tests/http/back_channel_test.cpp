// The arrival-time back channel against a scripted socket server that sends
// a body in pieces of 100, 200 and 300 bytes and reports the bytes it read
// back on the same connection.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "http/http_request_sender.h"
#include "tests/http/child_process.h"
#include "tests/http/sender_test_support.h"
#include "tests/http/test_server.h"

namespace {

struct Report {
  std::string path;
  int connection = 0;
  std::vector<std::uint8_t> bytes;
};

class BackChannelTest : public testing::Test {
 protected:
  void SetUp() override {
    SetUpCryptoForTests();
    server_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        "python3", TestServerDirectory() + "/../http/back_channel_server.py"});
    const std::string line = server_->ReadLine();
    ASSERT_EQ(line.rfind("PORT ", 0), 0u) << line;
    port_ = line.substr(5);
    settings_->m_downloadThrottle.m_dynamicEnabled = true;
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + port_ + path; }

  // One GET through the sender, its body read whole, then the server's
  // report of what came back.
  Report Get(HTTPRequestSender& sender, const std::string& path) {
    const Exchanged answer = Exchange(sender, HTTPMethod::GET, Url(path));
    EXPECT_EQ(answer.body.size(), 600u);
    const std::string reportPath = path.substr(0, path.find('?'));
    const std::string text = server_->ReadLineContaining("READ ");
    std::istringstream line(text);
    std::string word, hex;
    Report report;
    line >> word >> report.path >> report.connection >> hex;
    EXPECT_EQ(report.path, reportPath) << text;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      report.bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return report;
  }

  std::unique_ptr<ChildProcess> server_;
  std::string port_;
  std::unique_ptr<HTTPRequestSettings> settings_ = TrustingSettings();
};

std::uint32_t BigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// 0x00, then per piece its count and its time, with rising times.
void ExpectRecords(const Report& report) {
  ASSERT_EQ(report.bytes.size(), 25u);
  EXPECT_EQ(report.bytes[0], 0x00);
  const std::uint32_t counts[] = {100, 200, 300};
  std::uint32_t lastTime = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(BigEndian(report.bytes, 1 + 8 * i), counts[i]);
    const std::uint32_t time = BigEndian(report.bytes, 5 + 8 * i);
    if (i > 0) {
      EXPECT_GT(time, lastTime);
    }
    lastTime = time;
  }
}

TEST_F(BackChannelTest, ReportsEachPieceOnTheTransfersOwnConnection) {
  HTTPRequestSender sender(*settings_);
  const Report first = Get(sender, "/on");
  ExpectRecords(first);
  // The next request reuses the connection and reports on it again.
  const Report reused = Get(sender, "/on");
  EXPECT_EQ(reused.connection, first.connection);
  ExpectRecords(reused);
}

TEST_F(BackChannelTest, SendsNothingUnlessTheHeaderMatchesExactly) {
  HTTPRequestSender sender(*settings_);
  // Another value, or the text inside another header, is not the header.
  for (const char* path : {"/off", "/upper", "/two", "/ten", "/inside"}) {
    EXPECT_EQ(Get(sender, path).bytes, std::vector<std::uint8_t>()) << path;
  }
  // A sender whose request did not ask for dynamic throttling never reports.
  settings_->m_downloadThrottle.m_dynamicEnabled = false;
  HTTPRequestSender plain(*settings_);
  EXPECT_EQ(Get(plain, "/on?nowait").bytes.size(), 0u);
}

}  // namespace
