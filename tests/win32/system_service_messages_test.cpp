#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "win32/error_codes.h"
#include "win32/format_message.h"
#include "win32/hresult.h"

using namespace win32;

// Every code and HRESULT that the conversions, threads, locale, environment,
// folder, module and console functions set or return has its system text.
TEST(FormatMessage, KnowsEveryCodeOfTheSystemServices) {
  const DWORD codes[] = {
      ERROR_INVALID_HANDLE,
      ERROR_NOT_ENOUGH_MEMORY,
      ERROR_NOT_SUPPORTED,
      ERROR_INVALID_PARAMETER,
      ERROR_INSUFFICIENT_BUFFER,
      ERROR_MOD_NOT_FOUND,
      ERROR_ENVVAR_NOT_FOUND,
      ERROR_FILENAME_EXCED_RANGE,
      ERROR_ARITHMETIC_OVERFLOW,
      ERROR_INVALID_FLAGS,
      ERROR_NO_UNICODE_TRANSLATION,
      WAIT_TIMEOUT,
      static_cast<DWORD>(E_FAIL),
      static_cast<DWORD>(E_HANDLE),
      static_cast<DWORD>(E_INVALIDARG),
      static_cast<DWORD>(HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE)),
      static_cast<DWORD>(HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION)),
  };
  for (DWORD code : codes) EXPECT_NE(SystemMessageText(code), nullptr) << code;
  EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER), E_INVALIDARG);
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE), E_HANDLE);
}

// Every code the layer declares has its text: read from the header itself, so
// that a code added later without a text is caught here.
TEST(FormatMessage, KnowsEveryDeclaredCode) {
  const char* root = std::getenv("OXL_TEST_SOURCE_DIR");
  const std::filesystem::path source = root != nullptr && *root != '\0'
                                           ? std::filesystem::path(root)
                                           : std::filesystem::path(__FILE__).parent_path() / "../..";
  std::ifstream header(source / "win32/error_codes.h");
  ASSERT_TRUE(header.is_open());
  const std::regex declaration(R"(inline constexpr DWORD (\w+) = (\d+);)");
  int declared = 0;
  for (std::string line; std::getline(header, line);) {
    std::smatch match;
    if (!std::regex_search(line, match, declaration)) continue;
    ++declared;
    EXPECT_NE(SystemMessageText(static_cast<DWORD>(std::stoul(match[2]))), nullptr) << match[1];
  }
  EXPECT_GT(declared, 50);
}
