// The layer's readers of the environment against a thread that adds
// variables through the layer: adding a name moves the C library's array of
// variables, which a reader that did not hold the environment lock could
// follow after it was freed. Also run under ThreadSanitizer.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/win32/registry_test_support.h"
#include "win32/data_protection.h"
#include "win32/environment.h"
#include "win32/error_codes.h"
#include "win32/local_memory.h"
#include "win32/locale_info.h"
#include "win32/registry.h"
#include "win32/time_zone.h"

using namespace win32;

namespace {

constexpr int kNames = 1500;

std::u16string NameOf(int i) { return TempDirectory::Widen("OXL_TEST_GROWN_" + std::to_string(i)); }

TEST(EnvironmentReaders, ReadWhileAnotherThreadAddsVariables) {
  PrivateRegistry registry;
  HKEY made = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Readers", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &made, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(made);

  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  // Each reader goes on until the writer has finished, and at least once.
  const auto loop = [&](auto read) {
    return std::thread([&done, &failures, read] {
      do {
        if (!read()) ++failures;
      } while (!done.load());
    });
  };
  std::vector<std::thread> readers;
  readers.push_back(loop([] {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Readers", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    return RegCloseKey(key) == ERROR_SUCCESS;
  }));
  readers.push_back(loop([] {
    SetUserLocaleName(nullptr);  // the next query reads LC_ALL, LC_NUMERIC and LANG again
    WCHAR decimal[8];
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8) > 0;
  }));
  readers.push_back(loop([] {
    BYTE clear[] = {'k'};
    DATA_BLOB in{sizeof clear, clear};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out)) return false;
    LocalFree(out.pbData);
    return true;
  }));
  readers.push_back(loop([] {
    TIME_ZONE_INFORMATION zone{};
    return GetTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID;
  }));

  for (int i = 0; i < kNames; ++i) {
    ASSERT_TRUE(SetEnvironmentVariableW(NameOf(i).c_str(), u"grown")) << i;
  }
  done = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(failures.load(), 0);

  // The names added are all there, and go again.
  for (int i = 0; i < kNames; ++i) {
    std::string value;
    EXPECT_TRUE(ReadEnvironmentVariable(("OXL_TEST_GROWN_" + std::to_string(i)).c_str(), value));
    EXPECT_EQ(value, "grown");
    ASSERT_TRUE(SetEnvironmentVariableW(NameOf(i).c_str(), nullptr));
  }
  std::string value = "kept";
  EXPECT_FALSE(ReadEnvironmentVariable("OXL_TEST_GROWN_0", value));
  EXPECT_EQ(value, "kept");
}

}  // namespace
