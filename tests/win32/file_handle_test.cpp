/*
 * Runs the file handle functions against real files, FIFOs and devices: opening, sharing between
 * handles, file pointers, access limits, injected write errors and the standard streams. Many
 * tests are tables whose rows hold the arguments and the expected outcome, and a handle is closed
 * before the next row so that its share mode does not reach into it. The last error is often set
 * to a stale code first, which tells a success that clears it from one that leaves it alone.
 * Contents, inodes and mode bits are then checked by path, apart from what the handle itself
 * reports.
 */
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/win32/temp_directory.h"
#include "win32/error_codes.h"
#include "win32/event.h"
#include "win32/fault_injection.h"
#include "win32/file_attributes.h"
#include "win32/file_handle.h"
#include "win32/file_system.h"
#include "win32/last_error.h"

using namespace win32;

namespace {

constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kStale = 99;  // a code no call below produces

// Failure comes back as INVALID_HANDLE_VALUE, not as null. The caller has to close the handle,
// since an open one can make later opens of the same file fail with a sharing violation.
HANDLE Open(const std::u16string& path, DWORD access, DWORD share, DWORD disposition,
            DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  return CreateFileW(path.c_str(), access, share, nullptr, disposition, attributes, nullptr);
}

// Makes a single read and cuts the string to the count returned, so it gives the rest of the file
// only if that fits in max. On "abcdef" with max 3 it returns "abc" and leaves the pointer at 3.
// At the end of the file it returns an empty string.
std::string ReadAll(HANDLE file, DWORD max = 64) {
  std::string text(max, '\0');
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(file, text.data(), max, &read, nullptr));
  text.resize(read);
  return text;
}

// The ASSERT macros need a function returning void. A failure in here leaves this helper only, and
// the calling test runs on.
void Write(HANDLE file, const std::string& text) {
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
  ASSERT_EQ(written, text.size());
}

// Gives 0 when the file cannot be examined, so a missing file does not stop a table half way.
ino_t InodeOf(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// GoogleTest constructs the fixture anew for each test, so each has its own dir object and plain
// names such as "f" can be used again.
class FileHandle : public ::testing::Test {
 protected:
  TempDirectory dir;
};

}  // namespace

TEST_F(FileHandle, DispositionsAndTheirCodes) {
  // The codes are Win32's: 2 is file not found, 80 file exists, 87 invalid parameter and 183
  // already exists. 183 comes together with a usable handle: CREATE_ALWAYS and OPEN_ALWAYS use it
  // to tell the caller that the file was there before. This is why lastError is checked on success
  // as well.
  struct Row {
    const char* what;
    bool existsBefore;
    DWORD disposition;
    DWORD access;
    bool opens;
    DWORD lastError;  // after the call, success included
    long sizeAfter;   // -1: no file afterwards
  } rows[] = {
      {"create new", false, CREATE_NEW, kReadWrite, true, 0, 0},
      {"create new over a file", true, CREATE_NEW, kReadWrite, false, 80, 10},
      {"create always", false, CREATE_ALWAYS, kReadWrite, true, 0, 0},
      {"create always truncates", true, CREATE_ALWAYS, kReadWrite, true, 183, 0},
      {"open existing", true, OPEN_EXISTING, GENERIC_READ, true, 0, 10},
      {"open existing, missing", false, OPEN_EXISTING, GENERIC_READ, false, 2, -1},
      {"open always creates", false, OPEN_ALWAYS, kReadWrite, true, 0, 0},
      {"open always keeps", true, OPEN_ALWAYS, kReadWrite, true, 183, 10},
      {"truncate existing", true, TRUNCATE_EXISTING, GENERIC_WRITE, true, 0, 0},
      {"truncate existing, missing", false, TRUNCATE_EXISTING, GENERIC_WRITE, false, 2, -1},
      // TRUNCATE_EXISTING needs write access; dispositions exist from 1 to 5.
      {"truncate without write", true, TRUNCATE_EXISTING, GENERIC_READ, false, 87, 10},
      {"disposition 0", true, 0, GENERIC_READ, false, 87, 10},
      {"disposition 6", false, 6, GENERIC_READ, false, 87, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = dir.Path("f");
    ::unlink(path.c_str());
    // Ten bytes, so a sizeAfter of 10 means the contents were kept and 0 that they were cut.
    if (row.existsBefore) WriteText(path, "0123456789");
    // Taken before the open, because a file replaced by a new one of the same name would show the
    // right size but another inode.
    const ino_t inodeBefore = InodeOf(path);
    SetLastError(kStale);
    HANDLE file = Open(dir.Wide("f"), row.access, 0, row.disposition);
    EXPECT_EQ(GetLastError(), row.lastError);
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, row.opens);
    if (file != INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetFileType(file), FILE_TYPE_DISK);
      EXPECT_TRUE(CloseHandle(file));
    }
    if (row.sizeAfter < 0) {
      EXPECT_FALSE(Exists(path));
    } else {
      EXPECT_EQ(static_cast<long>(ReadText(path).size()), row.sizeAfter);
    }
    // Truncation happens in place: the file keeps its identity.
    if (row.existsBefore && row.sizeAfter >= 0) {
      EXPECT_EQ(InodeOf(path), inodeBefore);
    }
  }
}

TEST_F(FileHandle, MissingFileMissingDirectoryAndDirectory) {
  WriteText(dir.Path("file"), "x");
  ASSERT_EQ(::mkdir(dir.Path("sub").c_str(), 0755), 0);
  // Code 2 means that just the last name is missing. Code 3 means that the way to it fails,
  // because a directory is missing or a plain file stands in its place. Opening a directory gives
  // 5, access denied, but CREATE_NEW gives 80, as the name being taken counts before what it
  // names.
  struct Row {
    const char* name;
    DWORD access;
    DWORD disposition;
    DWORD code;
  } rows[] = {
      {"missing", GENERIC_READ, OPEN_EXISTING, 2},
      {"nodir/file", GENERIC_READ, OPEN_EXISTING, 3},
      {"nodir/file", kReadWrite, CREATE_ALWAYS, 3},
      {"file/below", GENERIC_READ, OPEN_EXISTING, 3},  // a file on the way
      {"sub", GENERIC_READ, OPEN_EXISTING, 5},         // a directory is no file
      {"sub", kReadWrite, OPEN_EXISTING, 5},
      {"sub", kReadWrite, CREATE_ALWAYS, 5},
      {"sub", kReadWrite, CREATE_NEW, 80},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetLastError(kStale);
    EXPECT_EQ(Open(dir.Wide(row.name), row.access, 0, row.disposition), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), row.code);
  }
}

TEST_F(FileHandle, ReadOnlyFileRefusesWritingEvenToRoot) {
  const std::string path = dir.Path("ro");
  WriteText(path, "keep");
  ASSERT_TRUE(SetFileAttributesW(dir.Wide("ro").c_str(), FILE_ATTRIBUTE_READONLY));
  // 0222 masks the write bits of owner, group and others; the attribute must clear all three.
  EXPECT_EQ(ModeOf(path) & 0222, 0u);
  // What counts is whether the open could change the file. GENERIC_READ with CREATE_ALWAYS is
  // refused because it would truncate, while GENERIC_READ with OPEN_ALWAYS passes because the file
  // exists and is only read. Root is not held back by mode bits, so the refusal cannot be left to
  // the kernel's permission check.
  struct Row {
    DWORD access;
    DWORD disposition;
    bool opens;
  } rows[] = {
      {GENERIC_WRITE, OPEN_EXISTING, false},     {kReadWrite, OPEN_ALWAYS, false},
      {GENERIC_READ, CREATE_ALWAYS, false},      {GENERIC_WRITE, TRUNCATE_EXISTING, false},
      {GENERIC_READ, OPEN_EXISTING, true},       {GENERIC_READ, OPEN_ALWAYS, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.access << " " << row.disposition);
    HANDLE file = Open(dir.Wide("ro"), row.access, FILE_SHARE_READ, row.disposition);
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, row.opens);
    if (file == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    } else {
      CloseHandle(file);
    }
  }
  // The refused CREATE_ALWAYS and TRUNCATE_EXISTING must not have cut the file before failing.
  EXPECT_EQ(ReadText(path), "keep");
  EXPECT_FALSE(DeleteFileW(dir.Wide("ro").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  // Clearing the attribute first makes both work.
  ASSERT_TRUE(SetFileAttributesW(dir.Wide("ro").c_str(), FILE_ATTRIBUTE_NORMAL));
  HANDLE file = Open(dir.Wide("ro"), kReadWrite, 0, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_TRUE(DeleteFileW(dir.Wide("ro").c_str()));
}

// The attribute governs later opens. The handle that creates the file keeps the access it asked
// for, which lets a caller fill a file that is read-only from its first moment.
TEST_F(FileHandle, CreatedReadOnlyStillWritableThroughItsHandle) {
  HANDLE file = Open(dir.Wide("new"), kReadWrite, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  Write(file, "data");
  CloseHandle(file);
  // The value must be exactly this attribute, with no other bit set beside it.
  EXPECT_EQ(GetFileAttributesW(dir.Wide("new").c_str()), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(ReadText(dir.Path("new")), "data");
}

TEST_F(FileHandle, ShareModesBetweenHandles) {
  WriteText(dir.Path("f"), "x");
  ASSERT_EQ(::link(dir.Path("f").c_str(), dir.Path("hardlink").c_str()), 0);
  constexpr DWORD R = FILE_SHARE_READ, W = FILE_SHARE_WRITE, D = FILE_SHARE_DELETE;
  // Two handles go together only if each one's access is allowed by the other's share mode, in
  // both directions. With kReadWrite sharing R first and GENERIC_READ sharing R second, the first
  // allows the reading, but the second does not allow the writing already under way, so the second
  // open fails. DELETE is an access like the others and needs FILE_SHARE_DELETE on the other side.
  struct Row {
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
  } rows[] = {
      {GENERIC_READ, R, GENERIC_READ, R, true},
      {GENERIC_READ, R, GENERIC_WRITE, R | W, false},  // the first does not share writing
      {GENERIC_READ, R | W, kReadWrite, R, true},      // a reader that allows writers
      {kReadWrite, R, GENERIC_READ, R, false},         // the second does not share writing
      {kReadWrite, R, GENERIC_READ, R | W, true},
      {GENERIC_READ, 0, GENERIC_READ, R | W | D, false},
      {0, 0, kReadWrite, 0, true},  // a handle without data access conflicts with none
      {DELETE, R | W, GENERIC_READ, R | W, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.firstAccess << "/" << row.firstShare << " then "
                                    << row.secondAccess << "/" << row.secondShare);
    // The first open must succeed in every row, as only the second is under test.
    HANDLE first = Open(dir.Wide("f"), row.firstAccess, row.firstShare, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    // The same file under another name is the same file.
    for (const char* name : {"f", "hardlink"}) {
      HANDLE second = Open(dir.Wide(name), row.secondAccess, row.secondShare, OPEN_EXISTING);
      EXPECT_EQ(second != INVALID_HANDLE_VALUE, row.secondOpens) << name;
      if (second == INVALID_HANDLE_VALUE) {
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
      } else {
        CloseHandle(second);
      }
    }
    CloseHandle(first);
  }
  // Closed handles hold nothing back.
  HANDLE exclusive = Open(dir.Wide("f"), kReadWrite, 0, OPEN_EXISTING);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  CloseHandle(exclusive);
}

TEST_F(FileHandle, DeleteAndTruncateRespectSharing) {
  WriteText(dir.Path("f"), "content");
  HANDLE reader = Open(dir.Wide("f"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // Deleting needs the consent of the handles already open, and this reader shares reading alone.
  EXPECT_FALSE(DeleteFileW(dir.Wide("f").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // Refused before truncating: the reader's data stays.
  EXPECT_EQ(Open(dir.Wide("f"), kReadWrite, FILE_SHARE_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(ReadText(dir.Path("f")), "content");
  CloseHandle(reader);

  reader = Open(dir.Wide("f"), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(DeleteFileW(dir.Wide("f").c_str()));
  // The name is gone, but the open handle still reaches the data, as an unlinked file lives on
  // until its last descriptor is closed.
  EXPECT_EQ(ReadAll(reader), "content");
  CloseHandle(reader);
}

TEST_F(FileHandle, ReadsAndWritesAtPositions) {
  HANDLE file = Open(dir.Wide("f"), kReadWrite, 0, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  Write(file, "hello world");
  // The rows read through the same handle, so each one seeks by itself and does not depend on
  // where the row before stopped. Seeking past the end is allowed, and the read there succeeds
  // with no bytes.
  struct Row {
    LONG distance;
    DWORD method;
    DWORD position;
    const char* rest;
  } rows[] = {
      {6, FILE_BEGIN, 6, "world"},
      {-5, FILE_END, 6, "world"},
      {0, FILE_END, 11, ""},  // at the end: success with no bytes
      {20, FILE_BEGIN, 20, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rest);
    SetLastError(kStale);
    EXPECT_EQ(SetFilePointer(file, row.distance, nullptr, row.method), row.position);
    // A successful seek sets the last error to 0. Callers need this, because
    // INVALID_SET_FILE_POINTER can also be the low half of a valid position.
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(ReadAll(file), row.rest);
  }
  EXPECT_EQ(SetFilePointer(file, 2, nullptr, FILE_BEGIN), 2u);
  EXPECT_EQ(SetFilePointer(file, 3, nullptr, FILE_CURRENT), 5u);
  // The text becomes "hello_world" and the pointer moves from 5 to 6. Going back 10 from there
  // would give -4, which is refused.
  Write(file, "_");
  EXPECT_EQ(SetFilePointer(file, -10, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 6u);  // not moved
  // The methods are numbered 0 to 2, so 3 is the first value out of range.
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, 3), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  EXPECT_EQ(SetFilePointer(file, 5, nullptr, FILE_BEGIN), 5u);
  // Cuts the file at the pointer, here 5, leaving "hello".
  EXPECT_TRUE(SetEndOfFile(file));
  // A value the call has to overwrite, as the high half of a small size is 0.
  DWORD high = 7;
  SetLastError(kStale);
  EXPECT_EQ(GetFileSize(file, &high), 5u);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(GetLastError(), 0u);
  CloseHandle(file);
  EXPECT_EQ(ReadText(dir.Path("f")), "hello");
}

TEST_F(FileHandle, AccessLimitsWhatAHandleDoes) {
  WriteText(dir.Path("f"), "abc");
  char buffer[4];
  // Preset so that the refused write below can be seen to set the count to 0.
  DWORD count = 9;
  // Both handles share reading and writing, so the refusals below come from the access of each
  // handle and not from a sharing conflict.
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE reader = Open(dir.Wide("f"), GENERIC_READ, kShareAll, OPEN_EXISTING);
  HANDLE writer = Open(dir.Wide("f"), GENERIC_WRITE, kShareAll, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteFile(reader, "x", 1, &count, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(SetEndOfFile(reader));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Flushing counts as writing: the reader is refused and the writer is not.
  EXPECT_FALSE(FlushFileBuffers(reader));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(ReadFile(writer, buffer, 3, &count, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(FlushFileBuffers(writer));
  CloseHandle(reader);
  CloseHandle(writer);
}

TEST_F(FileHandle, PositionsBeyondFourGiBInASparseFile) {
  HANDLE file = Open(dir.Wide("sparse"), kReadWrite, 0, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // 8 GiB - 1: the low part is all ones, a valid result with last error 0.
  LONG high = 1;
  SetLastError(kStale);
  // The two halves form one 64-bit distance: high 1 is 4 GiB, and low -1 is taken as unsigned
  // 0xFFFFFFFF, together 8 GiB - 1. The return value equals the failure value, so only the last
  // error of 0 marks it as a success.
  EXPECT_EQ(SetFilePointer(file, -1, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(high, 1);
  Write(file, "z");

  DWORD sizeHigh = 0;
  SetLastError(kStale);
  // One byte written at 8 GiB - 1 makes the size exactly 8 GiB, that is high 2 and low 0.
  EXPECT_EQ(GetFileSize(file, &sizeHigh), 0u);
  EXPECT_EQ(sizeHigh, 2u);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(GetFileSize(file, nullptr), 0u);  // the low part alone

  high = -1;  // a negative 64-bit distance: one byte back from the end
  // The end is 8 GiB, and one byte back is the position of the "z" again.
  EXPECT_EQ(SetFilePointer(file, -1, &high, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(high, 1);
  EXPECT_EQ(ReadAll(file), "z");

  high = 0;
  EXPECT_EQ(SetFilePointer(file, 16, &high, FILE_BEGIN), 16u);
  // Without a high part a position must fit 32 bits.
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The refused seek has left the pointer at 16. The end, at 8 GiB, could not be given in 32 bits.
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 16u);
  CloseHandle(file);
}

TEST_F(FileHandle, InjectedWriteFaults) {
  HANDLE file = Open(dir.Wide("f"), kReadWrite, 0, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  struct Row {
    int error;
    DWORD code;
  } rows[] = {
      {ENOSPC, ERROR_DISK_FULL},
      {EDQUOT, ERROR_DISK_QUOTA_EXCEEDED},
      {EIO, ERROR_GEN_FAILURE},
  };
  for (const Row& row : rows) {
    // The last argument is how many writes pass before one fails. With 1, "a" is written, "b"
    // fails and "c" is written, so each row adds "ac" and the three rows leave "acacac".
    InjectFault(FaultPoint::Write, row.error, 1);
    Write(file, "a");  // the skipped one
    DWORD written = 9;
    EXPECT_FALSE(WriteFile(file, "b", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), row.code);
    // The failed write must overwrite the 9 with 0, so that a caller adding up counts does not go
    // wrong.
    EXPECT_EQ(written, 0u);
    Write(file, "c");  // disarmed after one failure
  }
  CloseHandle(file);
  EXPECT_EQ(ReadText(dir.Path("f")), "acacac");
}

TEST_F(FileHandle, FifoOpensWithoutBlockingAndIsAPipe) {
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  const std::u16string fifo = dir.Wide("fifo");
  // Opened on another thread, so that an open that blocks makes the test fail after ten seconds
  // instead of hanging it.
  auto opening = std::async(std::launch::async, [&] {
    return CreateFileW(fifo.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  });
  if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Needed before leaving the test: the future of std::async waits for its thread when
    // destroyed, and that thread would still be blocked in the open.
    const int unblock = ::open(dir.Path("fifo").c_str(), O_WRONLY);  // lets the open return
    opening.wait();
    ::close(unblock);
    FAIL() << "opening a FIFO without a writer blocked";
  }
  HANDLE file = opening.get();
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  SetLastError(kStale);
  EXPECT_EQ(GetFileType(file), FILE_TYPE_PIPE);
  // The type query clears the last error on success, which lets a caller tell an unknown type from
  // a failed call.
  EXPECT_EQ(GetLastError(), 0u);
  CloseHandle(file);

  HANDLE null = CreateFileW(u"/dev/null", kReadWrite, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(null, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileType(null), FILE_TYPE_CHAR);
  CloseHandle(null);
}

TEST_F(FileHandle, DevicesAndFifosOpenForWritingWithoutTruncation) {
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  // A reader, so that the FIFO opens for writing.
  const int reader = ::open(dir.Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (const std::u16string& path : {std::u16string(u"/dev/null"), dir.Wide("fifo")}) {
    // Two of these would truncate a plain file. TRUNCATE_EXISTING and CREATE_ALWAYS must succeed
    // here all the same, with nothing to cut.
    for (DWORD disposition : {CREATE_ALWAYS, TRUNCATE_EXISTING, OPEN_ALWAYS}) {
      SCOPED_TRACE((path == u"/dev/null" ? "/dev/null " : "fifo ") + std::to_string(disposition));
      SetLastError(kStale);
      HANDLE file = CreateFileW(path.c_str(), kReadWrite, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
      // No ERROR_ALREADY_EXISTS: there are no contents for a caller to cut.
      EXPECT_EQ(GetLastError(), 0u);
      Write(file, "data");
      CloseHandle(file);
    }
  }
  char buffer[64];
  // Three dispositions on the FIFO with 4 bytes each make 12, so no later open dropped what an
  // earlier one had written. The bytes sent to /dev/null do not arrive here.
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 12);
  ::close(reader);
}

// A pipe that its other user put in non-blocking mode (process managers do
// so to the standard streams they hand out) is written as a blocking one: a
// write that finds it full waits for the reader and goes on. Only a reader
// that goes away ends the write, as the broken pipe it is; a full pipe is
// never reported as a lock.
TEST_F(FileHandle, AFullNonBlockingPipeIsWaitedOn) {
  // 4 MiB, far more than a pipe holds by default, so the write has to meet a full pipe many times.
  constexpr std::size_t kSize = 4 << 20;
  std::string sent(kSize, '\0');
  // i * 7 alone repeats every 256 bytes, which would make all blocks of 4096 alike. Adding i /
  // 4096 shifts each block by one, so a block lost, doubled or swapped with its neighbour shows in
  // the comparison.
  for (std::size_t i = 0; i < kSize; ++i) sent[i] = static_cast<char>(i * 7 + i / 4096);
  // A successful write leaves the last error as it was, hence kStale in the first row.
  struct Row {
    const char* reader;
    std::size_t takes;  // bytes the reader takes before it closes its end
    BOOL succeeds;
    DWORD lastError;
  } rows[] = {
      {"reads everything, late", kSize, TRUE, kStale},
      {"takes some and goes", 100000, FALSE, ERROR_BROKEN_PIPE},
  };
  // A write on a pipe without a reader fails instead of ending the process.
  struct sigaction ignore = {}, saved = {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &saved), 0);
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reader);
    // Opened without blocking, since a plain open for reading would wait for a writer that does
    // not exist yet. The writer can then open at once, as a reader is there.
    const int reader = ::open(dir.Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    HANDLE writer = Open(dir.Wide("fifo"), GENERIC_WRITE, 0, OPEN_EXISTING);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const int fd = DescriptorOfHandle(writer);
    // Done on the handle's own descriptor after the open, as another user of the pipe would do it.
    // The reader goes back to blocking, so that its reads wait for data instead of failing.
    ASSERT_EQ(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
    ASSERT_EQ(::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK), 0);

    auto writing = std::async(std::launch::async, [&] {
      // The last error is set and read on the thread that writes, because Win32 keeps it per
      // thread; the main thread would not see it.
      SetLastError(kStale);
      DWORD written = 0;
      const BOOL done = WriteFile(writer, sent.data(), kSize, &written, nullptr);
      const DWORD lastError = GetLastError();
      CloseHandle(writer);  // the reader sees the end however the write went
      return std::make_tuple(done, written, lastError);
    });
    // The reader starts only once the pipe is full, or the write is over:
    // the write has met the full pipe by then.
    const int capacity = ::fcntl(reader, F_GETPIPE_SZ);
    int held = 0;
    // The wait of 1 ms doubles as the pause between two looks at the fill level. The loop also
    // ends if the write finishes early or the query fails, so it cannot spin for ever on a write
    // that is over.
    while (writing.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
           ::ioctl(reader, FIONREAD, &held) == 0 && held < capacity) {
    }
    std::string received;
    char buffer[8192];
    while (received.size() < row.takes) {
      // Asks for no more than is still due, so the second reader stops at exactly 100000 bytes and
      // then closes its end while the write is under way.
      const ssize_t n =
          ::read(reader, buffer, std::min(sizeof buffer, row.takes - received.size()));
      // The end of the pipe or an error stops the reading; the comparison of received below then
      // reports the shortfall.
      if (n <= 0) break;
      received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(reader);
    const auto [done, written, lastError] = writing.get();
    EXPECT_EQ(done, row.succeeds);
    EXPECT_EQ(lastError, row.lastError);
    EXPECT_EQ(received, sent.substr(0, row.takes));
    if (done) {
      EXPECT_EQ(written, kSize);
    } else {
      // The count may exceed what the reader took, as bytes that had gone into the pipe were
      // written even if nobody read them.
      EXPECT_GE(written, row.takes);
    }
  }
  ::sigaction(SIGPIPE, &saved, nullptr);
}

TEST_F(FileHandle, AnEmptyNonBlockingPipeIsWaitedOn) {
  // The writer sends its bytes late, then closes: a read waits for them as a
  // blocking one does, and the next read after the close finds the end.
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  // Opening for both directions does not wait for another party on Linux, and it provides the
  // writer that keeps an empty pipe from reading as ended.
  const int writer = ::open(dir.Path("fifo").c_str(), O_RDWR);  // keeps the pipe open
  ASSERT_GE(writer, 0);
  HANDLE reader = Open(dir.Wide("fifo"), GENERIC_READ, 0, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const int fd = DescriptorOfHandle(reader);
  ASSERT_EQ(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK), 0);

  auto writing = std::async(std::launch::async, [&] {
    // The delay lets the read below find the pipe empty first, which is the case under test.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(::write(writer, "late", 4), 4);
  });
  char buffer[16] = {};
  DWORD got = 0;
  SetLastError(kStale);
  // The read asks for 16 bytes and returns with the 4 that came: it waits for some data, not for a
  // full buffer.
  EXPECT_TRUE(ReadFile(reader, buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(std::string(buffer, got), "late");
  writing.get();
  EXPECT_EQ(GetLastError(), kStale);
  CloseHandle(reader);
  ::close(writer);
}

TEST_F(FileHandle, ClosedAndForeignHandlesAreInvalid) {
  HANDLE file = Open(dir.Wide("f"), kReadWrite, 0, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(file));
  char buffer[1];
  DWORD count = 0;
  // The call is made as the argument, so it is over before the body reads the last error.
  // GetFileType, GetFileSize and SetFilePointer do not return a BOOL and are checked separately
  // below.
  const auto invalid = [](BOOL result) {
    return result == FALSE && GetLastError() == ERROR_INVALID_HANDLE;
  };
  EXPECT_TRUE(invalid(CloseHandle(file)));
  EXPECT_TRUE(invalid(CloseHandle(INVALID_HANDLE_VALUE)));
  EXPECT_TRUE(invalid(CloseHandle(nullptr)));
  EXPECT_TRUE(invalid(ReadFile(file, buffer, 1, &count, nullptr)));
  EXPECT_TRUE(invalid(WriteFile(file, buffer, 1, &count, nullptr)));
  EXPECT_TRUE(invalid(SetEndOfFile(file)));
  EXPECT_TRUE(invalid(FlushFileBuffers(file)));
  EXPECT_EQ(GetFileType(file), FILE_TYPE_UNKNOWN);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetFileSize(file, nullptr), INVALID_FILE_SIZE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FileHandle, PrivateCreationAndDefaultModes) {
  const mode_t saved = ::umask(022);
  HANDLE shared = Open(dir.Wide("shared"), kReadWrite, 0, CREATE_NEW);
  HANDLE own = CreatePrivateFileW(dir.Wide("own").c_str(), kReadWrite, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  // The results are kept and checked only after the mask is restored. The mask belongs to the
  // whole process, and an ASSERT that returned earlier would leave it changed for the tests that
  // follow.
  const BOOL sharedDir = CreateDirectoryW(dir.Wide("shared-dir").c_str(), nullptr);
  const BOOL ownDir = CreatePrivateDirectoryW(dir.Wide("own-dir").c_str());
  ::umask(saved);
  ASSERT_NE(shared, INVALID_HANDLE_VALUE);
  ASSERT_NE(own, INVALID_HANDLE_VALUE);
  CloseHandle(shared);
  CloseHandle(own);
  ASSERT_TRUE(sharedDir);
  ASSERT_TRUE(ownDir);
  // With the mask 022 the default modes come to 0666 less 022, which is 0644, and 0777 less 022,
  // which is 0755. The private ones, 0600 and 0700, give group and others nothing whatever the
  // mask.
  EXPECT_EQ(ModeOf(dir.Path("shared")), 0644u);
  EXPECT_EQ(ModeOf(dir.Path("own")), 0600u);
  EXPECT_EQ(ModeOf(dir.Path("shared-dir")), 0755u);
  EXPECT_EQ(ModeOf(dir.Path("own-dir")), 0700u);
}

TEST(StdHandle, OneHandlePerStreamOverItsDescriptor) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  ASSERT_NE(error, nullptr);
  ASSERT_NE(error, INVALID_HANDLE_VALUE);
  // Asking again while the handle is open gives the same one, so callers may compare handles of a
  // stream.
  EXPECT_EQ(GetStdHandle(STD_ERROR_HANDLE), error);
  EXPECT_NE(GetStdHandle(STD_INPUT_HANDLE), error);
  EXPECT_NE(GetFileType(error), FILE_TYPE_UNKNOWN);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(error, "", 0, &written, nullptr));
  char buffer[1];
  // The handle for standard error can be written but not read, whatever the descriptor below it
  // would allow.
  EXPECT_FALSE(ReadFile(error, buffer, 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  // Closing the handle leaves the stream open; the next call makes a new one,
  // also when the closed handle's number now names another object.
  EXPECT_TRUE(CloseHandle(error));
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE again = GetStdHandle(STD_ERROR_HANDLE);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, event);
  EXPECT_NE(GetFileType(again), FILE_TYPE_UNKNOWN);
  CloseHandle(event);
  // The query fails on a closed descriptor, so this shows that standard error outlived its handle.
  EXPECT_NE(::fcntl(2, F_GETFD), -1);

  SetLastError(0);
  EXPECT_EQ(GetStdHandle(7), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Closing descriptor 0 would spoil the test process, so it happens in the child of a death test,
// which reports through its exit code. A stream that is not there gives null with the last error
// untouched, unlike an unknown stream number, which gives INVALID_HANDLE_VALUE and an error. The
// "threadsafe" style starts the child by running the test program anew.
TEST(StdHandleDeathTest, NoHandleForAClosedStream) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::close(0);
        SetLastError(0);
        const bool none = GetStdHandle(STD_INPUT_HANDLE) == nullptr && GetLastError() == 0;
        std::_Exit(none ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Each handle has its own file pointer, which reads, writes, seeks, a short
// read at the end and a failed write move exactly as they should, whatever
// another handle on the same file does meanwhile.
TEST_F(FileHandle, EachHandleKeepsItsOwnPointerExactly) {
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE writer = Open(dir.Wide("f"), kReadWrite, kShareAll, CREATE_ALWAYS);
  HANDLE reader = Open(dir.Wide("f"), GENERIC_READ, kShareAll, OPEN_EXISTING);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  Write(writer, "abcdef");
  EXPECT_EQ(ReadAll(reader, 3), "abc");
  EXPECT_EQ(SetFilePointer(reader, 0, nullptr, FILE_CURRENT), 3u);
  EXPECT_EQ(SetFilePointer(writer, 0, nullptr, FILE_BEGIN), 0u);
  // Replaces the first two bytes, giving "XYcdef", while the reader stays at 3 and goes on with
  // "def".
  Write(writer, "XY");
  EXPECT_EQ(SetFilePointer(writer, 0, nullptr, FILE_CURRENT), 2u);
  EXPECT_EQ(ReadAll(reader), "def");  // short at the end: moved by 3 only
  EXPECT_EQ(SetFilePointer(reader, 0, nullptr, FILE_CURRENT), 6u);
  EXPECT_EQ(ReadAll(reader), "");
  EXPECT_EQ(SetFilePointer(reader, 0, nullptr, FILE_BEGIN), 0u);
  EXPECT_EQ(ReadAll(reader), "XYcdef");

  // With 0 writes to let pass, the very next one fails.
  InjectFault(FaultPoint::Write, EIO, 0);
  DWORD written = 9;
  EXPECT_FALSE(WriteFile(writer, "zz", 2, &written, nullptr));
  EXPECT_EQ(SetFilePointer(writer, 0, nullptr, FILE_CURRENT), 2u);  // not moved
  EXPECT_EQ(SetFilePointer(writer, 2, nullptr, FILE_BEGIN), 2u);  // where it is already
  Write(writer, "!");
  EXPECT_EQ(SetFilePointer(writer, -1, nullptr, FILE_END), 5u);
  Write(writer, "?");
  CloseHandle(reader);
  CloseHandle(writer);
  // From "XYcdef", the "!" written at 2 gives "XY!def", and the "?" at 5, one before the end,
  // gives "XY!de?". Had the failed write moved the pointer or left bytes behind, the text would
  // differ.
  EXPECT_EQ(ReadText(dir.Path("f")), "XY!de?");
}
