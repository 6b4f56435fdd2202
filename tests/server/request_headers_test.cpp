/*
 * Checks the version parser, the DatabaseVersion object and the function that writes download
 * throttling headers. One test runs a table of texts through ParseVersionNumber, and the next
 * shows that DatabaseVersion raises RequirementFailure for a text it refuses. The throttling test
 * fills an HTTPDownloadThrottle, has its headers written to a HeaderRecorder and compares the
 * recorded list, so the order of the headers counts as well as their content.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/pipeline/data_receiver.h"
#include "base/log/requirement_failure.h"
#include "http/http_request_receiver.h"
#include "server/database_version.h"
#include "server/download_throttling_headers.h"
#include "tests/http/header_recorder.h"

namespace {

UTextRange<UTF8> Text(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }

}  // namespace

TEST(DatabaseVersion, ParsesVersionNumbers) {
  struct Case {
    const char* text;
    bool valid;
    int count;
    std::uint32_t first, second, third;
  };
  // A refused text gives count 4 and zeros, just as the empty text does, so only valid tells the
  // two apart. Dots and commas both separate, and an empty component reads as zero: "11..113"
  // gives 11, 0, 113 with count 3. A component may reach 65535, and a fifth one is refused, even
  // an empty one after a final dot.
  const Case cases[] = {
      {"11.113", true, 2, 11, 113, 0},
      {"11", true, 1, 11, 0, 0},
      {"1.2.3.4", true, 4, 1, 2, 3},
      {"1,2", true, 2, 1, 2, 0},
      {"11..113", true, 3, 11, 0, 113},
      {".5", true, 2, 0, 5, 0},
      {"", true, 4, 0, 0, 0},
      {"65535", true, 1, 65535, 0, 0},
      {"1.2.3.4.5", false, 4, 0, 0, 0},
      {"1.2.3.4.", false, 4, 0, 0, 0},
      {"65536", false, 4, 0, 0, 0},
      {"11.x", false, 4, 0, 0, 0},
      {"11 .1", false, 4, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const VersionNumber number = ParseVersionNumber(Text(c.text));
    EXPECT_EQ(number.valid, c.valid) << c.text;
    EXPECT_EQ(number.count, c.count) << c.text;
    EXPECT_EQ(number.components[0], c.first) << c.text;
    EXPECT_EQ(number.components[1], c.second) << c.text;
    EXPECT_EQ(number.components[2], c.third) << c.text;
  }
}

TEST(DatabaseVersion, TheBuiltInVersionAndRefusedTexts) {
  const DatabaseVersion& version = DatabaseVersion::Instance();
  EXPECT_EQ(version.Major(), 11u);
  EXPECT_EQ(version.Minor(), 113u);
  EXPECT_EQ(std::string(version.Text().begin(), version.Text().end()), "Tessary 11.113");
  // A text without a minor number is accepted, and the minor reads as zero.
  EXPECT_EQ(DatabaseVersion(Text("Tessary 12")).Minor(), 0u);
  try {
    DatabaseVersion bad{Text("Other 11.113")};
    ADD_FAILURE();
  } catch (const RequirementFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find("GetDatabaseVersion"), std::string::npos);
  }
  EXPECT_THROW(DatabaseVersion{Text("Tessary 11.x")}, RequirementFailure);
}

TEST(DownloadThrottlingHeaders, FollowTheThrottle) {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    std::int64_t rate;
    const char* group;
    bool dynamic;
    Headers expected;
  };
  // Turning dynamic on sends all four dynamic headers even when their values are zero, whereas a
  // zero rate drops the plain rate header.
  const Case cases[] = {
      {0, "", false, {}},
      {0, "group", false, {}},  // a group without a rate sends nothing
      {1000, "", false, {{"x-voq-download-bytespersecond", "1000"}}},
      {1000, "g1", false, {{"x-voq-download-bytespersecond", "1000"}, {"x-voq-download-throttlegroup", "g1"}}},
      {0, "", true,
       {{"x-voq-dynamic-enabled", "1"},
        {"x-voq-dynamic-maxbytespersecond", "0"},
        {"x-voq-dynamic-minbytespersecond", "0"},
        {"x-voq-dynamic-percentage", "0"}}},
  };
  for (const Case& c : cases) {
    HTTPDownloadThrottle throttle;
    throttle.m_bytesPerSecond = c.rate;
    throttle.m_throttleGroup = Text(c.group);
    throttle.m_dynamicEnabled = c.dynamic;
    HeaderRecorder recorder;
    AddDownloadThrottlingHeaders(recorder, throttle);
    EXPECT_EQ(recorder.headers, c.expected) << c.rate << " " << c.group;
  }
  // The rate keeps its default, which must send no plain rate header. The dynamic values go out
  // unchanged, be they above 32 bits, negative or past 100 for the percentage.
  HTTPDownloadThrottle full;
  full.m_dynamicEnabled = true;
  full.m_dynamicMaxBytesPerSecond = 9000000000;
  full.m_dynamicMinBytesPerSecond = -1;
  full.m_dynamicPercentage = 255;
  HeaderRecorder recorder;
  AddDownloadThrottlingHeaders(recorder, full);
  EXPECT_EQ(recorder.headers, (Headers{{"x-voq-dynamic-enabled", "1"},
                                       {"x-voq-dynamic-maxbytespersecond", "9000000000"},
                                       {"x-voq-dynamic-minbytespersecond", "-1"},
                                       {"x-voq-dynamic-percentage", "255"}}));
}
