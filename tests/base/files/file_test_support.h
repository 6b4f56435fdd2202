// Small helpers for the tests of the file operations: locations from plain
// strings, and a check of the FileIOError a call throws.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/files/file_io_error.h"
#include "base/files/file_location.h"
#include "win32/win32_types.h"

inline FileLocation At(const std::string& path) {
  return FileLocation(UTextRange<UTF8>(std::string_view(path)));
}

inline UTextRange<UTF8> Text(const std::string& text) {
  return UTextRange<UTF8>(std::string_view(text));
}

inline std::string StringOf(const UTextRange<UTF8>& text) {
  return std::string(text.begin(), text.end());
}

// What a FileIOError should say: its class ("class X"), code and path.
struct ExpectedFileError {
  std::string type;
  win32::DWORD code;
  std::string path;
};

// Runs the call, which must throw a FileIOError as expected.
template <class Call>
void ExpectFileError(Call call, const ExpectedFileError& expected, const std::string& context = "") {
  try {
    call();
    ADD_FAILURE() << context << ": nothing thrown, expected " << expected.type;
  } catch (const FileIOError& error) {
    EXPECT_EQ(std::string(error.TypeName()), expected.type) << context;
    EXPECT_EQ(error.Code(), expected.code) << context;
    EXPECT_EQ(StringOf(error.Path()), expected.path) << context;
  }
}
