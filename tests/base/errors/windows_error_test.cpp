// Windows::Error: texts composed from the message table on first demand and
// kept; the throwing operations over the Windows failure signals.
#include "base/errors/windows_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "base/errors/current_exception_text.h"
#include "win32/format_message.h"
#include "win32/hresult.h"
#include "win32/last_error.h"

namespace {

std::string Bytes(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }

// Counts FormatMessage calls per message identifier and can give a code a
// text of its own; the hook is removed when the fixture ends.
class MessageTable : public testing::Test {
 protected:
  void SetUp() override {
    win32::SetFormatMessageHook([this](win32::DWORD id) -> const char16_t* {
      ++calls_[id];
      auto text = texts_.find(id);
      return text == texts_.end() ? nullptr : text->second;
    });
  }
  void TearDown() override { win32::SetFormatMessageHook(nullptr); }

  std::map<win32::DWORD, int> calls_;
  std::map<win32::DWORD, const char16_t*> texts_;
};

const win32::HMODULE kModule = reinterpret_cast<win32::HMODULE>(0x5000);

TEST_F(MessageTable, MessageIsComposedOnceAndEndsWithANul) {
  const Windows::Error error(5, kModule);
  const std::string expected("Windows Error 0x5: Access is denied.\0", 37);
  EXPECT_EQ(Bytes(error.Message()), expected);
  EXPECT_EQ(calls_[5], 1);

  // Asked again, the stored text comes back without a further query; `what`
  // is made from it, its NUL ending the C string.
  const char* stored = error.Message().begin();
  EXPECT_EQ(error.Message().begin(), stored);
  EXPECT_STREQ(error.what(), "Windows Error 0x5: Access is denied.");
  EXPECT_EQ(error.what(), error.what());
  EXPECT_EQ(calls_[5], 1);

  // A copy keeps code and module but composes its own texts.
  const Windows::Error copy(error);
  EXPECT_EQ(copy.Code(), 5u);
  EXPECT_EQ(copy.Module(), kModule);
  EXPECT_EQ(Bytes(copy.Message()), expected);
  EXPECT_EQ(calls_[5], 2);
  Windows::Error assigned(87);
  EXPECT_EQ(Bytes(assigned.Message()),
            std::string("Windows Error 0x57: The parameter is incorrect.\0", 48));
  assigned = error;
  EXPECT_EQ(Bytes(assigned.Message()), expected);
  EXPECT_EQ(calls_[5], 3);

  // The message of the exception being handled carries the NUL along.
  try {
    Windows::Error::Throw(error);
  } catch (...) {
    EXPECT_EQ(Bytes(CurrentExceptionText()), expected);
  }
  EXPECT_EQ(calls_[5], 4);
}

TEST_F(MessageTable, MessagesOfCodesWithAndWithoutSystemText) {
  texts_[0x20000001] = u"  \tpadded text \n";
  struct Case {
    win32::DWORD code;
    const char* text;
  };
  const Case cases[] = {
      {0, "Windows Error 0x0: The operation completed successfully."},
      {122, "Windows Error 0x7a: The data area passed to a system call is too small."},
      {0x80070005u, "Windows Error 0x80070005: Access is denied."},
      {static_cast<win32::DWORD>(win32::E_FAIL), "Windows Error 0x80004005: Unspecified error"},
      // No system text: the code again, in the same lower-case digits.
      {0xDEADu, "Windows Error 0xdead: unknown error 0xdead"},
      {0xFFFFFFFFu, "Windows Error 0xffffffff: unknown error 0xffffffff"},
      // Whitespace around the system text goes, inside it stays.
      {0x20000001, "Windows Error 0x20000001: padded text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Windows::Error error(c.code);
    EXPECT_EQ(Bytes(error.Message()), std::string(c.text, std::strlen(c.text) + 1));
    EXPECT_STREQ(error.what(), c.text);
  }
  EXPECT_EQ(Bytes(Windows::ErrorText(0xABCu, 0)), "unknown error 0xabc");
  EXPECT_EQ(Bytes(Windows::ErrorText(1113, 0, kModule)),
            "No mapping for the Unicode character exists in the target multi-byte code page.");
}

TEST_F(MessageTable, SystemTextThatIsNotUTF16GivesTheTypeNameAndStoresNothing) {
  static const char16_t kBroken[] = {u'b', u'a', u'd', 0xD800, u' ', u'x', 0};
  texts_[0x20000002] = kBroken;
  const Windows::Error error(0x20000002);
  EXPECT_EQ(Bytes(error.Message()), "class Windows::Error");
  EXPECT_EQ(calls_[0x20000002], 1);
  EXPECT_EQ(Bytes(error.Message()), "class Windows::Error");
  EXPECT_EQ(calls_[0x20000002], 2);  // nothing was kept, so it asks again

  // `what` keeps its fallback; Message, asked once the text has become
  // valid, composes the real text.
  EXPECT_STREQ(error.what(), "class Windows::Error");
  texts_[0x20000002] = u"fixed";
  EXPECT_STREQ(error.what(), "class Windows::Error");
  EXPECT_EQ(Bytes(error.Message()), std::string("Windows Error 0x20000002: fixed\0", 32));
}

TEST(WindowsErrorText, KeepsThePercentSign) {
  EXPECT_EQ(Bytes(WindowsErrorText(5)), "Windows Error 0x5%: Access is denied.");
  EXPECT_EQ(Bytes(WindowsErrorText(0x1234ABCDu)),
            "Windows Error 0x1234abcd%: unknown error 0x1234abcd");
}

// Each row: the operation's result, or the code of the Windows::Error it
// throws, with the module passed through.
TEST(WindowsErrorThrowing, FailureSignalsBecomeErrors) {
  struct Case {
    const char* name;
    win32::DWORD lastError;
    long long (*call)();
    bool throws;
    long long result;  // the returned value, or the code thrown
  };
  const Case cases[] = {
      {"ThrowIfError 0", 5, [] { return (long long)Windows::ThrowIfError(0, kModule); }, false, 0},
      {"ThrowIfError 5", 0, [] { return (long long)Windows::ThrowIfError(5, kModule); }, true, 5},
      {"ThrowIfFailed S_OK", 0, [] { return (long long)Windows::ThrowIfFailed(0, kModule); }, false,
       0},
      {"ThrowIfFailed S_FALSE", 0,
       [] { return (long long)Windows::ThrowIfFailed(win32::S_FALSE, kModule); }, false, 1},
      {"ThrowIfFailed E_FAIL", 0,
       [] { return (long long)Windows::ThrowIfFailed(win32::E_FAIL, kModule); }, true, 0x80004005},
      {"ThrowLastError 0", 0, [] { return (long long)Windows::ThrowLastError(kModule); }, false, 0},
      {"ThrowLastError 87", 87, [] { return (long long)Windows::ThrowLastError(kModule); }, true,
       87},
      {"CheckResult TRUE", 87, [] { return (long long)Windows::CheckResult(win32::TRUE, kModule); },
       false, 0},
      {"CheckResult other true", 87, [] { return (long long)Windows::CheckResult(2, kModule); },
       false, 0},
      {"CheckResult FALSE, no error", 0,
       [] { return (long long)Windows::CheckResult(win32::FALSE, kModule); }, false, 0},
      {"CheckResult FALSE", 5,
       [] { return (long long)Windows::CheckResult(win32::FALSE, kModule); }, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win32::SetLastError(c.lastError);
    try {
      const long long result = c.call();
      EXPECT_FALSE(c.throws);
      EXPECT_EQ(result, c.result);
    } catch (const Windows::Error& error) {
      EXPECT_TRUE(c.throws);
      EXPECT_EQ(error.Code(), static_cast<win32::DWORD>(c.result));
      EXPECT_EQ(error.Module(), kModule);
    }
  }
}

}  // namespace
