/*
 * Checks that a null module gives the full path of the running executable, compared with the link
 * in /proc/self/exe, and how a short buffer, no buffer and an unknown module are reported.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "win32/error_codes.h"
#include "win32/last_error.h"
#include "win32/module_path.h"

using namespace win32;

TEST(GetModuleFileNameW, IsTheExecutableWithWin32Truncation) {
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::u16string expected(exe.begin(), exe.end());  // the build path is ASCII
  const auto length = static_cast<DWORD>(expected.size());

  // The extra unit is for the NUL, which the result does not count. A full path thus returns less
  // than the size given, and a cut one exactly the size.
  std::u16string buffer(length + 1, u'#');
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer.data(), length + 1), length);
  EXPECT_EQ(std::u16string(buffer.c_str()), expected);

  // One unit short: cut to size - 1 units and a NUL, the size returned, 122.
  std::u16string shortBuffer(length, u'#');
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameW(nullptr, shortBuffer.data(), length), length);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(shortBuffer.c_str()), expected.substr(0, length - 1));

  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameW(nullptr, nullptr, 0), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  SetLastError(0);
  // The buffer is large enough here, so only the module handle can cause the failure.
  EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(0x1000), buffer.data(), length + 1), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}
