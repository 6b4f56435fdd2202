/*
 * Checks the file exceptions from their composed text to the tables that choose their class. The
 * first tests fix the exact message, its storage and what copying or assigning keeps; another
 * checks that the thrown class survives a catch by base type. The last one runs Windows codes
 * through five throwing functions of one signature and compares class, code and path with a table
 * of expectations.
 */
#include "base/files/file_io_error.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors/windows_error.h"
#include "base/files/file_error_mapping.h"
#include "base/files/file_reader.h"
#include "base/files/file_reading_path.h"
#include "base/files/file_writer.h"

namespace {

FileLocation At(const char* text) { return FileLocation(UTextRange<UTF8>(text)); }

// Copies by the range's own length, not up to a NUL, so a stray NUL at the end of a message would
// make a comparison fail.
std::string Str(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }

// The system's English text for a code, as the message quotes it.
std::string SystemText(win32::DWORD code) {
  // Cuts behind the first "%: ". For code 5, "Windows Error 0x5%: Access is denied." leaves
  // "Access is denied."
  const std::string full = Str(WindowsErrorText(code));
  return full.substr(full.find("%: ") + 3);
}

TEST(FileIOErrorTest, ComposedMessagesAreExact) {
  const std::string text2 = SystemText(2);
  const std::string text5 = SystemText(5);
  // Ties the helper to a literal text. Without this, the expected strings would rest only on the
  // function that SystemText itself calls.
  ASSERT_EQ(text2, "The system cannot find the file specified.");
  struct Case {
    // Each lambda throws its own concrete class, because the message begins with the name of the
    // class thrown. Paths and system text follow only where they are given: FileSeekError with
    // code 0 ends after its path, while FileIOError with only a code has no "on" part.
    std::function<void()> raise;
    std::string expected;
  } cases[] = {
      {[] { throw FileNotFoundError(At("/x"), 2); },
       "File error \"class FileNotFoundError\" on \"/x\" : \"Windows Error 0x2%: " + text2 + "\""},
      {[] { throw EmptyFileLocationError(); }, "File error \"class EmptyFileLocationError\""},
      {[] { throw DirectoryExists(); }, "File error \"class DirectoryExists\""},
      {[] { throw FileMoveError(At("a"), At("b"), 5); },
       "File error \"class FileMoveError\" on \"a\" and \"b\" : \"Windows Error 0x5%: " + text5 + "\""},
      {[] { throw FileSeekError(At("/f"), 0); }, "File error \"class FileSeekError\" on \"/f\""},
      {[] { throw InvalidFileAttrs(0); }, "File error \"class InvalidFileAttrs\""},
      {[] { throw FileIOError(0x1234abcd); },
       "File error \"class FileIOError\" : \"Windows Error 0x1234abcd%: unknown error 0x1234abcd\""},
      {[] { throw DiskFullError(At("/d/\xC3\xA9"), 112); },
       "File error \"class DiskFullError\" on \"/d/\xC3\xA9\" : \"Windows Error 0x70%: " +
           SystemText(112) + "\""},
      // A path is shown on one line, in its order: line breaks, controls and
      // bidirectional controls escaped, in the second path of a move too.
      {[] { throw FileNotFoundError(At("/d/a\nb\x1b[2Jc\xE2\x80\xAEtxt.exe"), 0); },
       "File error \"class FileNotFoundError\" on \"/d/a\\x0ab\\x1b[2Jc\\u202etxt.exe\""},
      {[] { throw FileMoveError(At("a\rb"), At("c\td\xC2\x9B"), 0); },
       "File error \"class FileMoveError\" on \"a\\x0db\" and \"c\\x09d\\u009b\""},
  };
  for (const Case& c : cases) {
    try {
      c.raise();
    } catch (const FileIOError& error) {
      // Unlike the message of Windows::Error, this one does not count a closing NUL in its range;
      // `what` must still give the same text as a C string.
      EXPECT_EQ(Str(error.Message()), c.expected);
      EXPECT_STREQ(error.what(), c.expected.c_str());
    }
  }
}

TEST(FileIOErrorTest, MessageIsComposedOnceAndCopiesComposeTheirOwn) {
  const FileNotFoundError error(At("/some/where"), 2);
  const char* first = error.what();
  // A separate copy of the characters. Comparing pointers alone would not notice a buffer that was
  // rewritten in place.
  const std::string text = first;
  const UTextRange<UTF8> message = error.Message();
  // Earlier results stay valid and unchanged across later calls.
  EXPECT_EQ(error.what(), first);
  EXPECT_EQ(error.Message().begin(), message.begin());
  EXPECT_EQ(std::string(first), text);

  const FileNotFoundError copy(error);
  EXPECT_EQ(copy.Code(), 2u);
  EXPECT_EQ(Str(copy.Path()), "/some/where");
  // Escaping belongs to the message only: Path returns the real line break, so it can still be
  // used to reach the file.
  EXPECT_EQ(Str(FileNotFoundError(At("/a\nb"), 2).Path()), "/a\nb");  // the path as given
  // A different address shows that the copy does not point into the text stored by the original,
  // which may be destroyed first.
  EXPECT_NE(copy.what(), first);
  EXPECT_EQ(std::string(copy.what()), text);

  FileIOError assigned(7);
  // Assigning to the base type slices: code and paths come across, the class does not. So the
  // second path is "b", yet the type name stays FileIOError.
  assigned = FileMoveError(At("a"), At("b"), 5);
  EXPECT_EQ(Str(assigned.SecondPath()), "b");
  EXPECT_EQ(std::string(assigned.TypeName()), "class FileIOError");
}

TEST(FileIOErrorTest, CaughtAsTheirClassAndAsFileIOError) {
  try {
    throw DirectoryNotFoundError(At("/a"), 3);
  } catch (const DebuggableException& error) {
    // The handler names only a base class, so TypeName has to answer for the object thrown and not
    // for the type it was caught as.
    EXPECT_EQ(std::string(error.TypeName()), "class DirectoryNotFoundError");
    EXPECT_NE(dynamic_cast<const FileIOError*>(&error), nullptr);
  }
}

// The five tables, row by row: the class each table throws, "" for silent.
using Thrower = void (*)(const FileLocation&, win32::DWORD);

TEST(FileErrorMappingTest, EveryRowOfTheFiveTables) {
  // The order here fixes the columns of `names` and of Row::classes; a table that is moved must
  // move in all three.
  const Thrower tables[5] = {
      WindowsPlatform::ThrowFileSystemError,
      WindowsPlatform::FileReadingPath::ThrowError,
      WindowsPlatform::FileWritingPath::ThrowError,
      FileReadCursor::ThrowReadError,
      FileWriteCursor::ThrowWriteError,
  };
  const char* const names[5] = {"ThrowFileSystemError", "FileReadingPath::ThrowError",
                                "FileWritingPath::ThrowError", "ThrowReadError", "ThrowWriteError"};
  const std::string plain = "FileIOError", nf = "FileNotFoundError", dnf = "DirectoryNotFoundError",
                    perm = "FilePermissionError", found = "FileFoundError", lock = "FileLockError",
                    seek = "FileSeekError", full = "DiskFullError", eof = "EndOfFileError";
  struct Row {
    std::vector<win32::DWORD> codes;
    // One class per table, without the "class " prefix. Code 80, for example, is FileFoundError
    // for FileWritingPath (column 2), plain FileIOError for ThrowWriteError (column 4) and
    // FilePermissionError for the other three.
    std::string classes[5];
  } rows[] = {
      {{0}, {"", "", "", "", ""}},
      {{38}, {"", plain, plain, eof, eof}},
      {{2, 6, 18, 107}, {nf, nf, nf, plain, plain}},
      {{3, 15, 17, 34, 52, 53, 55, 67, 70, 85, 111, 123, 124, 125, 144, 154, 161, 206, 208, 267},
       {dnf, dnf, dnf, plain, plain}},
      {{5, 12, 19, 29, 54, 58, 64, 65, 71, 82, 86, 170, 999}, {perm, perm, perm, perm, plain}},
      {{80, 183}, {perm, perm, found, perm, plain}},
      {{32}, {plain, plain, plain, perm, perm}},
      {{33, 108, 167}, {lock, lock, lock, lock, perm}},
      {{24, 25, 27, 30, 131, 132}, {seek, plain, plain, seek, seek}},
      {{39, 112}, {full, full, full, plain, full}},
      {{1, 4, 87, 145, 1000, 0xFFFFFFFF}, {plain, plain, plain, plain, plain}},  // any other
  };
  const FileLocation location = At("/t/f");
  for (const Row& row : rows) {
    for (win32::DWORD code : row.codes) {
      for (int t = 0; t != 5; ++t) {
        const std::string& expected = row.classes[t];
        try {
          tables[t](location, code);
          // Reached only when the function returns, which is right for an empty entry alone: code
          // 0 in all five tables, code 38 in the first.
          EXPECT_EQ(expected, "") << names[t] << " returned for " << code;
        } catch (const FileIOError& error) {
          // A throw where silence was expected fails here too, since the bare "class " matches no
          // type name.
          EXPECT_EQ(std::string(error.TypeName()), "class " + expected) << names[t] << " " << code;
          // Many codes share one class, so the original code must be carried along to tell them
          // apart.
          EXPECT_EQ(error.Code(), code);
          EXPECT_EQ(Str(error.Path()), "/t/f");
        }
      }
    }
  }
}

}  // namespace
