/*
 * Covers the small pieces that error reporting rests on: the per-thread last error, the mapping
 * from errno to Windows codes, the message texts in wide and narrow form, and the critical
 * section. The parts meet in the test that runs errno values through the mapping and demands a
 * text for each resulting code. The message hook is shared state, so the test that sets it also
 * removes it.
 */
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "win32/critical_section.h"
#include "win32/errno_map.h"
#include "win32/error_codes.h"
#include "win32/format_message.h"
#include "win32/last_error.h"
#include "win32/local_memory.h"

using namespace win32;

TEST(LastError, IsPerThread) {
  SetLastError(5);
  // Neither 0 nor 5, so the zero expected below must have been read by the new thread, and not
  // inherited from this one.
  DWORD seenOnOtherThread = 99;
  std::thread other([&] {
    seenOnOtherThread = GetLastError();
    SetLastError(32);
  });
  other.join();
  EXPECT_EQ(seenOnOtherThread, 0u);
  EXPECT_EQ(GetLastError(), 5u);
}

TEST(ErrnoMap, Table) {
  struct Row {
    int error;
    // The context decides where one errno has several codes: EEXIST is 80 for a file being
    // created, but 183 for a directory or a move.
    ErrnoContext context;
    DWORD expected;
  } rows[] = {
      {ENOENT, ErrnoContext::General, 2},
      {ENOTDIR, ErrnoContext::General, 3},
      {EACCES, ErrnoContext::General, 5},
      {EPERM, ErrnoContext::General, 5},
      {EISDIR, ErrnoContext::General, 5},
      // A read-only file system is the media's write protection, not a right.
      {EROFS, ErrnoContext::General, 19},
      {EROFS, ErrnoContext::CreateDirectory, 19},
      {EEXIST, ErrnoContext::CreateFile, 80},
      {EEXIST, ErrnoContext::CreateDirectory, 183},
      {EEXIST, ErrnoContext::MoveFile, 183},
      {ENOSPC, ErrnoContext::General, 112},
      {ENOTEMPTY, ErrnoContext::General, 145},
      {EXDEV, ErrnoContext::General, 17},
      {0, ErrnoContext::General, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ErrorFromErrno(row.error, row.context), row.expected) << "errno " << row.error;
  }
}

// With a path, ENOENT is split by whether the parent exists: /tmp does, so the file is missing
// (2); /tmp/no-such-dir-oxl does not, so the path is (3). The last row has the root as its parent.
TEST(ErrnoMap, MissingFileOrMissingDirectory) {
  EXPECT_EQ(ErrorFromErrno(ENOENT, ErrnoContext::General, "/tmp/no-such-file-oxl"), 2u);
  EXPECT_EQ(ErrorFromErrno(ENOENT, ErrnoContext::General, "/tmp/no-such-dir-oxl/file"), 3u);
  EXPECT_EQ(ErrorFromErrno(ENOENT, ErrnoContext::General, "/no-such-file-oxl"), 2u);
}

TEST(FormatMessage, AllocatesTextWithLineEnd) {
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is the address of this pointer, hence
  // the cast; the caller frees the text with LocalFree.
  WCHAR* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                     FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                 nullptr, 5, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text, n), u"Access is denied.\r\n");
  EXPECT_EQ(text[n], 0);
  LocalFree(text);
}

TEST(FormatMessage, UnknownCodeAndSmallBuffer) {
  WCHAR buffer[8];
  SetLastError(0);
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x12345, 0, buffer, 8, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 2, 0, buffer, 8, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(FormatMessage, AnsiFormCountsBytesAndFailsAsTheWideOne) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                     FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                 nullptr, 5, 1033, reinterpret_cast<char*>(&text), 0, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text, n), "Access is denied.\r\n");
  EXPECT_EQ(text[n], 0);
  LocalFree(text);

  // The text is 17 characters plus CR and LF, 19 in all, and the terminator makes 20. A size of 20
  // just fits and returns 19, while 19 fails for want of the terminator.
  char buffer[20];
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, buffer, 20, nullptr), 19u);
  EXPECT_STREQ(buffer, "Access is denied.\r\n");
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, buffer, 19, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x12345, 0, buffer, 20, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
}

// The test seam: the hook sees every call of both forms and may give a code
// a text of its own; null leaves the table's text, removing it restores all.
TEST(FormatMessage, HookSeesCallsAndMayReplaceTheText) {
  std::vector<DWORD> seen;
  // The hook refers to a local vector, so it must be removed before the test returns.
  SetFormatMessageHook([&seen](DWORD id) -> const WCHAR* {
    seen.push_back(id);
    return id == 0x12345 ? u"Hooked" : nullptr;
  });
  WCHAR wide[32];
  char narrow[32];
  // "Hooked" has six characters; the line end is added to the hook's text, which gives eight.
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x12345, 0, wide, 32, nullptr), 8u);
  EXPECT_EQ(std::u16string(wide), u"Hooked\r\n");
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, narrow, 32, nullptr), 19u);
  EXPECT_STREQ(narrow, "Access is denied.\r\n");
  EXPECT_EQ(seen, (std::vector<DWORD>{0x12345, 5}));
  SetFormatMessageHook(nullptr);
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x12345, 0, wide, 32, nullptr), 0u);
  // Still two: the call after the removal did not reach the old hook.
  EXPECT_EQ(seen.size(), 2u);
}

TEST(FormatMessage, EveryCodeTheErrnoTableProducesHasText) {
  // Linux's errno values end below 200; the numbers between and beyond them check that an unknown
  // errno also gets a code with a text.
  for (int error = 0; error < 200; ++error) {
    const DWORD code = ErrorFromErrno(error);
    EXPECT_NE(SystemMessageText(code), nullptr) << "errno " << error << " code " << code;
  }
}

TEST(CriticalSection, HolderMayEnterAgainOthersWait) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  BOOL otherGotIt = TRUE;
  // The attempt needs another thread, since the holder would simply enter again; join makes the
  // result visible before it is read.
  std::thread([&] { otherGotIt = TryEnterCriticalSection(&section); }).join();
  EXPECT_EQ(otherGotIt, FALSE);
  // Two entries need two leaves, so after this first one the other thread must still fail.
  LeaveCriticalSection(&section);
  std::thread([&] { otherGotIt = TryEnterCriticalSection(&section); }).join();
  EXPECT_EQ(otherGotIt, FALSE);
  LeaveCriticalSection(&section);
  std::thread([&] {
    otherGotIt = TryEnterCriticalSection(&section);
    // Only the thread that entered may leave, so it does so here, before it ends and the section
    // is deleted.
    if (otherGotIt) LeaveCriticalSection(&section);
  }).join();
  EXPECT_EQ(otherGotIt, TRUE);
  DeleteCriticalSection(&section);
}
