/*
 * Loads shared libraries by name, looks up functions in them and checks the last error each
 * refusal leaves.
 */
#include "win32/dynamic_library.h"

#include <cstring>

#include <gtest/gtest.h>

#include "win32/error_codes.h"
#include "win32/last_error.h"

using namespace win32;

namespace {

TEST(DynamicLibrary, LoadsALibraryAndFindsItsFunctions) {
  const HMODULE library = LoadLibraryA("libc.so.6");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(LoadLibraryA("libc.so.6"), library);  // shared, not loaded twice
  // The cast takes its type from strlen's own declaration, so the call below has the matching
  // signature.
  const auto length = reinterpret_cast<decltype(&std::strlen)>(GetProcAddress(library, "strlen"));
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length("four"), 4u);

  SetLastError(0);
  EXPECT_EQ(GetProcAddress(library, "no_such_function_anywhere"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(GetProcAddress(nullptr, "strlen"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
}

TEST(DynamicLibrary, MissingLibrariesAreRefused) {
  for (const char* name : {"libno-such-library.so.1", "/nonexistent/libc.so.6", ""}) {
    // Reset for each name, so an error left by the previous one cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(name), nullptr) << name;
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND) << name;
  }
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

}  // namespace
