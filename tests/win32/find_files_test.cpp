#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/win32/temp_directory.h"
#include "win32/error_codes.h"
#include "win32/file_attributes.h"
#include "win32/find_files.h"
#include "win32/kernel_object.h"
#include "win32/last_error.h"
#include "win32/path_pattern_match.h"

using namespace win32;

namespace {

// The names a search reports, in order; the last error after the search ends.
std::vector<std::u16string> Search(const std::u16string& pattern, DWORD* endCode = nullptr) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) {
    if (endCode != nullptr) *endCode = GetLastError();
    return names;
  }
  do {
    names.push_back(data.cFileName);
  } while (FindNextFileW(search, &data));
  if (endCode != nullptr) *endCode = GetLastError();
  EXPECT_TRUE(FindClose(search));
  return names;
}

using Names = std::vector<std::u16string>;

class FindFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteText(dir.Path("a.txt"), "12345");
    WriteText(dir.Path("B.TXT"), "");
    WriteText(dir.Path("b.log"), "");
    WriteText(dir.Path("back\\slash.txt"), "");  // no path of the layer can name it
    ASSERT_EQ(::mkdir(dir.Path("sub").c_str(), 0755), 0);
  }
  TempDirectory dir;
};

}  // namespace

TEST_F(FindFiles, ListingWithPatterns) {
  struct Row {
    const char* pattern;
    Names names;
  } rows[] = {
      {"*", {u".", u"..", u"a.txt", u"b.log", u"B.TXT", u"sub"}},
      {"*.*", {u".", u"..", u"a.txt", u"b.log", u"B.TXT", u"sub"}},  // also names without a dot
      {"*.txt", {u"a.txt", u"B.TXT"}},
      {"*.TXT", {u"a.txt", u"B.TXT"}},
      {"?.log", {u"b.log"}},
      {"s*", {u"sub"}},
  };
  for (const Row& row : rows) {
    DWORD end = 0;
    EXPECT_EQ(Search(dir.Wide(row.pattern), &end), row.names) << row.pattern;
    EXPECT_EQ(end, ERROR_NO_MORE_FILES) << row.pattern;
    // The directory may be written with backslashes as well.
    std::u16string backslashed = dir.Wide(row.pattern);
    for (char16_t& unit : backslashed) unit = unit == u'/' ? u'\\' : unit;
    EXPECT_EQ(Search(backslashed), row.names) << row.pattern;
  }
}

TEST_F(FindFiles, FindDataAndFailures) {
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(dir.Wide("a.txt").c_str(), &data);  // no wildcard: one entry
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(data.cFileName), u"a.txt");
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
  EXPECT_FALSE(FindNextFileW(search, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  // A search handle is no kernel handle, and the other way round.
  EXPECT_FALSE(CloseHandle(search));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_TRUE(FindClose(search));
  EXPECT_FALSE(FindClose(search));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  EXPECT_EQ(Search(dir.Wide("sub")), Names{u"sub"});
  search = FindFirstFileW(dir.Wide("sub").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(search);

  struct Row {
    std::u16string pattern;
    DWORD code;
  } rows[] = {
      {dir.Wide("*.none"), ERROR_FILE_NOT_FOUND},
      {dir.Wide("missing"), ERROR_FILE_NOT_FOUND},
      {dir.Wide("missing/*"), ERROR_PATH_NOT_FOUND},
      {dir.Wide("missing/x"), ERROR_PATH_NOT_FOUND},
      {dir.Wide("a.txt/*"), ERROR_PATH_NOT_FOUND},
      {dir.Wide("s*/x"), ERROR_PATH_NOT_FOUND},  // the directory as written: none is called "s*"
      {dir.Wide("sub/"), ERROR_FILE_NOT_FOUND},
      {u"C:\\*", ERROR_PATH_NOT_FOUND},
      {u"\\\\server\\share\\*", ERROR_BAD_NETPATH},
  };
  for (const Row& row : rows) {
    DWORD code = 0;
    EXPECT_EQ(Search(row.pattern, &code), Names{});
    EXPECT_EQ(code, row.code);
  }
}

// '*' and '?' are legal in names here: the lookup of one entry takes them
// as written, beside entries that they would match as wildcards, and so does
// a search in the directory part of its path.
TEST_F(FindFiles, OneEntryByItsNameAsWritten) {
  ASSERT_EQ(::mkdir(dir.Path("s*").c_str(), 0755), 0);  // beside "sub"
  WriteText(dir.Path("s*/inner"), "12");
  WriteText(dir.Path("?.log"), "xyz");  // beside "b.log"
  struct Row {
    const char* name;
    DWORD code;  // 0: found
    DWORD attributes = 0;
    DWORD size = 0;
    const char16_t* reported = nullptr;
  } rows[] = {
      {"a.txt", 0, FILE_ATTRIBUTE_NORMAL, 5, u"a.txt"},
      {"s*", 0, FILE_ATTRIBUTE_DIRECTORY, 0, u"s*"},
      {"?.log", 0, FILE_ATTRIBUTE_NORMAL, 3, u"?.log"},
      {"s*/inner", 0, FILE_ATTRIBUTE_NORMAL, 2, u"inner"},
      {"*.txt", ERROR_FILE_NOT_FOUND},  // a search would answer with a.txt
      {"su?", ERROR_FILE_NOT_FOUND},    // ... with sub
      {"s?/inner", ERROR_PATH_NOT_FOUND},
      {"s*/*", ERROR_FILE_NOT_FOUND},
      {"missing*/x", ERROR_PATH_NOT_FOUND},
      {"sub/", ERROR_FILE_NOT_FOUND},
  };
  for (const Row& row : rows) {
    WIN32_FIND_DATAW data;
    SetLastError(0);
    const BOOL found = GetFileEntryW(dir.Wide(row.name).c_str(), &data);
    EXPECT_EQ(found, row.code == 0 ? TRUE : FALSE) << row.name;
    EXPECT_EQ(GetLastError(), row.code) << row.name;
    if (!found) continue;
    EXPECT_EQ(std::u16string(data.cFileName), row.reported) << row.name;
    EXPECT_EQ(data.dwFileAttributes, row.attributes) << row.name;
    EXPECT_EQ(data.nFileSizeLow, row.size) << row.name;
  }
  WIN32_FIND_DATAW data;
  EXPECT_FALSE(GetFileEntryW(nullptr, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(GetFileEntryW(dir.Wide("a.txt").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  // Only the last component of a search is a pattern.
  EXPECT_EQ(Search(dir.Wide("s*/*")), (Names{u".", u"..", u"inner"}));
  EXPECT_EQ(Search(dir.Wide("s*/i?ner")), Names{u"inner"});
  EXPECT_EQ(Search(dir.Wide("?.log")), (Names{u"?.log", u"b.log"}));  // still a pattern
}

TEST_F(FindFiles, RootHasNoDotEntries) {
  const Names names = Search(u"/*");
  ASSERT_FALSE(names.empty());
  EXPECT_NE(names.front(), u".");
  EXPECT_NE(names.front(), u"..");
}

TEST(PathMatchSpec, Cases) {
  struct Row {
    const char16_t* name;
    const char16_t* patterns;
    BOOL matches;
  } rows[] = {
      {u"a.txt", u"*.txt", TRUE},
      {u"A.TXT", u"*.txt", TRUE},
      {u"a.txt", u"*.log", FALSE},
      {u"sub", u"*.*", TRUE},  // "*.*" is every name
      {u"abc", u"a?c", TRUE},
      {u"ac", u"a?c", FALSE},
      {u"abcabd", u"*abd", TRUE},  // needs a second try of the star
      {u"aaa", u"*a*a*a*", TRUE},
      {u"aa", u"*a*a*a*", FALSE},
      {u"", u"*", TRUE},
      {u"x", u"", FALSE},
      {u"a.txt", u"*.log;*.txt", TRUE},
      {u"a.txt", u"*.log;  *.TXT", TRUE},  // spaces before a pattern are ignored
      {u"a.txt", u"*.log;", FALSE},
      {u"\U0001F600.txt", u"?.txt", TRUE},  // a surrogate pair is one character
      {u"\u00e9.txt", u"?.TXT", TRUE},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PathMatchSpecW(row.name, row.patterns), row.matches) << "row " << (&row - rows);
  }
  EXPECT_FALSE(PathMatchSpecW(nullptr, u"*"));
  EXPECT_FALSE(PathMatchSpecW(u"x", nullptr));
}
