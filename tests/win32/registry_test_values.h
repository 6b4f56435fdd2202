// Shorthands of the registry tests: a key made with every right, and text
// and DWORD values written and read back.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "win32/error_codes.h"
#include "win32/registry.h"

// Opens or creates the key below the root with every right; fails the test
// when that does not work.
inline win32::HKEY Create(win32::HKEY root, const char16_t* path) {
  win32::HKEY key = nullptr;
  EXPECT_EQ(win32::RegCreateKeyExW(root, path, 0, nullptr, win32::REG_OPTION_NON_VOLATILE,
                                   win32::KEY_ALL_ACCESS, nullptr, &key, nullptr),
            win32::ERROR_SUCCESS);
  return key;
}

inline win32::LSTATUS SetText(win32::HKEY key, const char16_t* name, std::u16string_view text) {
  std::u16string data(text);
  return win32::RegSetValueExW(key, name, 0, win32::REG_SZ,
                               reinterpret_cast<const win32::BYTE*>(data.c_str()),
                               static_cast<win32::DWORD>((data.size() + 1) * 2));
}

// The value's text, or "<none>" when it cannot be read as REG_SZ.
inline std::u16string QueryText(win32::HKEY key, const char16_t* name) {
  win32::WCHAR text[64] = {};
  win32::DWORD size = sizeof text - sizeof(win32::WCHAR);
  win32::DWORD type = 0;
  if (win32::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<win32::BYTE*>(text),
                              &size) != win32::ERROR_SUCCESS ||
      type != win32::REG_SZ) {
    return u"<none>";
  }
  return text;
}

inline win32::LSTATUS SetDword(win32::HKEY key, const char16_t* name, win32::DWORD number) {
  return win32::RegSetValueExW(key, name, 0, win32::REG_DWORD,
                               reinterpret_cast<const win32::BYTE*>(&number), 4);
}

// The value's DWORD, or ~0u when it cannot be read as one.
inline win32::DWORD QueryDword(win32::HKEY key, const char16_t* name) {
  win32::DWORD number = 0;
  win32::DWORD size = 4;
  win32::DWORD type = 0;
  if (win32::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<win32::BYTE*>(&number),
                              &size) != win32::ERROR_SUCCESS ||
      type != win32::REG_DWORD || size != 4) {
    return ~0u;
  }
  return number;
}
