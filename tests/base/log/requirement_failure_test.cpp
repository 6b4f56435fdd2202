// Requirement failures: the composed message with the locale-grouped line
// number, and the critical log line with plain digits.
#include "base/log/requirement_failure.h"

#include <gtest/gtest.h>

#include <locale>
#include <string>
#include <vector>

#include "base/errors/windows_error.h"
#include "base/format/format_override_context.h"
#include "base/log/log_manager.h"
#include "win32/locale_info.h"

namespace {

std::string Bytes(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }

// Takes the "critical" lines at once, as they are. It lives at namespace
// scope, so it outlives the process-wide log manager it is added to.
class CriticalLines : public LogListener {
 public:
  bool Accepts(const UTextRange<UTF8>& category) override { return Bytes(category) == "critical"; }
  CopiedUString<UTF8> Format(const UTextRange<UTF8>&, const UTextRange<UTF8>& text, bool) override {
    return CopiedUString<UTF8>(text);
  }
  void Write(const char* begin, const char* end) override { lines.emplace_back(begin, end); }
  void WriteBatch(const std::vector<CopiedUString<UTF8>>&) override {}
  bool IsImmediate() override { return true; }

  std::vector<std::string> lines;
} criticalLines;

std::string RaisedMessage(const char* file, int line, const char* text) {
  try {
    RaiseRequirementFailure(file, line, text);
  } catch (const RequirementFailure& failure) {
    return Bytes(failure.Message());
  }
  ADD_FAILURE() << "nothing thrown";
  return {};
}

class RequirementFailures : public testing::Test {
 protected:
  void TearDown() override {
    LogManager::Instance().Stop();
    win32::SetUserLocaleName(nullptr);
  }
};

TEST(PathFileName, IsThePartAfterTheLastSeparator) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"C:\\src\\http/sender.cpp", "sender.cpp"},
      {"src/http\\sender.cpp", "sender.cpp"},
      {"GetDatabaseVersion", "GetDatabaseVersion"},
      {"src/http/", ""},
      {"\\", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(PathFileName(c.path), c.name) << c.path;
  const char* path = "a/b";
  EXPECT_EQ(PathFileName(path), path + 2);  // a pointer into the path
}

TEST_F(RequirementFailures, MessageGroupsTheLineAsTheUserLocaleDoes) {
  ASSERT_TRUE(win32::SetUserLocaleName("en_US.UTF-8"));
  EXPECT_EQ(RaisedMessage("Shared\\Portable\\HTTP\\HTTPRequestSender", 12345, "false"),
            "Requirement failure at HTTPRequestSender: 12,345 (false)");
  EXPECT_EQ(Bytes(RequirementLineText(584)), "584");
  EXPECT_EQ(Bytes(RequirementLineText(1234567)), "1,234,567");

  ASSERT_TRUE(win32::SetUserLocaleName("C"));
  // The ANSI texts arrive as UTF-8 (the ANSI code page is UTF-8 here).
  EXPECT_EQ(RaisedMessage("src/server_data_source.cpp", 12345, "caf\xC3\xA9 != nullptr"),
            "Requirement failure at server_data_source.cpp: 12345 (caf\xC3\xA9 != nullptr)");
}

// The requirement text is fixed; the Windows error frame may be replaced.
TEST_F(RequirementFailures, OverridesDoNotReplaceTheMessage) {
  static constexpr FormatOverridePair pairs[] = {
      {"Requirement failure at {f}: {n} ({s})", "{s} failed"},
      {"Windows Error 0x{err}: {msg}", "{msg} (0x{err})"},
  };
  static constexpr FormatOverrideTable table(pairs);
  FormatOverrideEntry entry(table);
  FormatOverrideContext::Instance().AddTable(entry);
  ASSERT_TRUE(win32::SetUserLocaleName("C"));
  EXPECT_EQ(RaisedMessage("a.cpp", 7, "ok"), "Requirement failure at a.cpp: 7 (ok)");
  EXPECT_EQ(Bytes(Windows::Error(5).Message()), std::string("Access is denied. (0x5)\0", 24));
  FormatOverrideContext::Instance().RemoveTable(entry);
}

TEST_F(RequirementFailures, CriticalLineHasPlainDigitsAndOnlyWhenEnabled) {
  ASSERT_TRUE(win32::SetUserLocaleName("en_US.UTF-8"));
  LogManager& manager = LogManager::Instance();
  manager.AddListener(criticalLines);

  // The process-wide manager is made stopped: nothing is logged.
  RaisedMessage("src\\x.cpp", 1, "stopped");
  EXPECT_TRUE(criticalLines.lines.empty());

  manager.Start();
  EXPECT_EQ(RaisedMessage("C:\\build\\src/http\\sender.cpp", 12345, "m_body.IsNotNull()"),
            "Requirement failure at sender.cpp: 12,345 (m_body.IsNotNull())");
  LogRequirementFailure("y.cpp", 7, "direct");
  // Plain digits also when the program's global locale groups them.
  const std::locale previous = std::locale::global(std::locale("en_US.UTF-8"));
  LogRequirementFailure("z.cpp", 23456, "grouping locale");
  std::locale::global(previous);
  const std::vector<std::string> expected = {
      "REQUIREMENT FAILURE: m_body.IsNotNull() (sender.cpp:12345)",
      "REQUIREMENT FAILURE: direct (y.cpp:7)",
      "REQUIREMENT FAILURE: grouping locale (z.cpp:23456)",
  };
  EXPECT_EQ(criticalLines.lines, expected);
}

}  // namespace
