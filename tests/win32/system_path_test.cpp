/*
 * Checks how UTF-16 paths in Windows form become UTF-8 POSIX paths, and how a POSIX path splits
 * into parent and name. Forms without a POSIX counterpart are refused through the last error: 3
 * for drives and the empty path, 53 for network and device paths, 123 for broken surrogates.
 * CreateFileW and GetFileAttributesW must report those same codes for a drive and a network path.
 */
#include <string>

#include <gtest/gtest.h>

#include "win32/error_codes.h"
#include "win32/file_attributes.h"
#include "win32/file_handle.h"
#include "win32/last_error.h"
#include "win32/system_path.h"

using namespace win32;

TEST(SystemPath, ConversionsAndRefusals) {
  // A drive is one letter and a colon at the start, so "c:x" is refused but "ab:c" is a name. Two
  // leading separators mean a network path when the first is a backslash, so "//tmp/x" passes
  // unchanged.
  struct Row {
    std::u16string wide;
    const char* system;  // null: refused
    // Compared only in refused rows.
    DWORD code;
  } rows[] = {
      {u"/tmp/a", "/tmp/a", 0},
      {u"\\tmp\\a", "/tmp/a", 0},
      {u"\\\\?\\\\tmp\\a", "/tmp/a", 0},  // the long-path prefix is dropped
      {u"rel\\dir/x", "rel/dir/x", 0},
      {u"//tmp/x", "//tmp/x", 0},  // an ordinary POSIX path, not UNC
      {u"ab:c", "ab:c", 0},        // no drive: the colon is part of a name
      {u"caf\u00e9/\u65e5\u672c", "caf\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac", 0},
      {u"\U0001F600", "\xf0\x9f\x98\x80", 0},
      {u"", nullptr, 3},
      {u"C:\\x", nullptr, 3},
      {u"c:x", nullptr, 3},
      {u"Z:", nullptr, 3},
      {u"\\\\?\\C:\\long", nullptr, 3},
      {u"\\\\server\\share\\x", nullptr, 53},
      {u"\\/server/share", nullptr, 53},
      {u"\\\\?\\UNC\\server\\share", nullptr, 53},
      {u"\\\\.\\pipe\\x", nullptr, 53},
      {std::u16string(u"a") + char16_t(0xD800) + u"b", nullptr, 123},  // lone high surrogate
      {std::u16string(1, char16_t(0xDC00)), nullptr, 123},             // lone low surrogate
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
    std::string out;
    // Cleared so that the code of an earlier refused row cannot pass for this one's.
    SetLastError(0);
    const bool converted = ToSystemPath(row.wide.c_str(), out);
    EXPECT_EQ(converted, row.system != nullptr);
    if (row.system != nullptr) {
      EXPECT_EQ(out, row.system);
    } else {
      EXPECT_EQ(GetLastError(), row.code);
    }
  }
  std::string out;
  // A null pointer is an invalid parameter, unlike the empty string, which is a path not found.
  EXPECT_FALSE(ToSystemPath(nullptr, out));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(SystemPath, FileFunctionsRefuseDriveAndUncForms) {
  EXPECT_EQ(CreateFileW(u"C:\\data\\x", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesW(u"\\\\server\\share\\x"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_BAD_NETPATH);
}

TEST(SystemPath, ParentAndName) {
  // Repeated and trailing slashes do not count: "//a//" splits into "/" and "a". A bare name has
  // the parent ".", and the root is its own parent and name.
  struct Row {
    const char* path;
    const char* parent;
    const char* name;
  } rows[] = {{"a", ".", "a"},    {"/a", "/", "a"}, {"/a/b", "/a", "b"},
              {"a/b/", "a", "b"}, {"/", "/", "/"},  {"//a//", "/", "a"}};
  for (const Row& row : rows) {
    EXPECT_EQ(ParentOfSystemPath(row.path), row.parent) << row.path;
    EXPECT_EQ(NameOfSystemPath(row.path), row.name) << row.path;
  }
}
