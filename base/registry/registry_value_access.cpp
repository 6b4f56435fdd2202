/*
 * Reads and writes single values by UTF-8 key path and value name, opening a key for each query or
 * write and leaving its RegistryKey owner to close it on every return. Names are converted to wide
 * text first, and one that holds a NUL is refused before the registry is touched. The readers work
 * on locals and assign to the caller's variables only once status and type, and for a number the
 * size, have been checked. GetRegistryString runs QueryRegistryStringValue twice, to measure and
 * then to read.
 */
#include "base/registry/registry_value_access.h"

#include <cstring>
#include <limits>
#include <vector>

#include "base/errors/utf_conversions.h"
#include "base/files/windows_path.h"
#include "base/registry/registry_key.h"
#include "win32/error_codes.h"

namespace Windows {
namespace {

// The name as a NUL-terminated wide text; false when it holds a NUL
// character, which would cut it short at the system call.
bool WideName(const UTextRange<UTF8>& name, CopiedUString<UTF16>& out) {
  out = WindowsPlatform::MakeWideText(name);
  return !out.Contains(u'\0');
}

}  // namespace

bool QueryRegistryStringValue(win32::HKEY root, const UTextRange<UTF8>& keyPath,
                              const UTextRange<UTF8>& valueName, void* buffer,
                              std::uint32_t& size) {
  CopiedUString<UTF16> widePath;
  CopiedUString<UTF16> wideName;
  if (!WideName(keyPath, widePath) || !WideName(valueName, wideName)) return false;
  RegistryKey key;
  if (TryOpenRegistryKey(root, widePath.begin(), key, win32::KEY_QUERY_VALUE) !=
      win32::ERROR_SUCCESS) {
    return false;
  }
  win32::DWORD type = 0;
  // The query works on a copy because it can change the size even when it fails, for instance to
  // report the room needed when the buffer is too small; the caller's size must then stay as it
  // was.
  win32::DWORD dataSize = size;
  const auto status = static_cast<win32::DWORD>(win32::RegQueryValueExW(
      key.Get(), wideName.begin(), nullptr, &type, static_cast<win32::BYTE*>(buffer), &dataSize));
  if (status != win32::ERROR_SUCCESS || type != win32::REG_SZ) return false;
  size = dataSize;
  return true;
}

bool GetRegistryString(win32::HKEY root, const UTextRange<UTF8>& keyPath,
                       const UTextRange<UTF8>& valueName, CopiedUString<UTF8>& out) {
  std::uint32_t size = 0;
  if (!QueryRegistryStringValue(root, keyPath, valueName, nullptr, size)) return false;
  // Room for the data in whole units and one more NUL unit; zero-filled, so
  // an odd last byte is completed with a zero byte.
  std::vector<char16_t> buffer((std::size_t{size} + 1) / 2 + 1, u'\0');
  // The room offered is the measured size, not the slightly larger buffer. A value that grew since
  // the first query therefore fails here, and one that shrank updates size, from which the end is
  // computed below.
  if (!QueryRegistryStringValue(root, keyPath, valueName, buffer.data(), size)) return false;
  const char16_t* begin = buffer.data();
  const char16_t* end = begin + (std::size_t{size} + 1) / 2;
  // Stored text need not end in a NUL, so the search is bounded by end. For "ab" with its NUL,
  // size is 6, end is 3 units in and nul stops at 2; without the NUL, size is 4 and both are 2.
  const char16_t* nul = begin;
  while (nul != end && *nul != u'\0') ++nul;
  // The conversion can throw, and it runs before the assignment, so out keeps its old text in that
  // case.
  out = TranscodeU16ToU8(UTextRange<UTF16>(begin, nul));
  return true;
}

bool GetRegistryDword(win32::HKEY root, const UTextRange<UTF8>& keyPath,
                      const UTextRange<UTF8>& valueName, std::uint32_t& out) {
  CopiedUString<UTF16> widePath;
  CopiedUString<UTF16> wideName;
  if (!WideName(keyPath, widePath) || !WideName(valueName, wideName)) return false;
  RegistryKey key;
  if (TryOpenRegistryKey(root, widePath.begin(), key, win32::KEY_QUERY_VALUE) !=
      win32::ERROR_SUCCESS) {
    return false;
  }
  win32::DWORD type = 0;
  win32::BYTE data[4] = {};
  // With room for exactly 4 bytes, a longer value already fails in the query; a shorter one
  // succeeds and is caught by the size test.
  win32::DWORD size = sizeof data;
  const auto status = static_cast<win32::DWORD>(
      win32::RegQueryValueExW(key.Get(), wideName.begin(), nullptr, &type, data, &size));
  // A shorter REG_DWORD would leave part of the number unread.
  if (status != win32::ERROR_SUCCESS || type != win32::REG_DWORD || size != sizeof data) {
    return false;
  }
  // A byte copy needs no alignment of data and takes the number in the machine's own byte order.
  std::memcpy(&out, data, sizeof data);
  return true;
}

bool EnsureRegistryKey(win32::HKEY root, const UTextRange<UTF8>& keyPath) {
  CopiedUString<UTF16> widePath;
  if (!WideName(keyPath, widePath)) return false;
  // Existence is tried with read access first, so a key that the process may read but not write
  // still counts as present; full access is asked for only when this fails.
  if (RegistryKeyExists(root, widePath.begin(), win32::KEY_READ)) return true;
  RegistryKey key;
  return CreateRegistryKey(root, widePath.begin(), key, win32::REG_OPTION_NON_VOLATILE,
                           win32::KEY_ALL_ACCESS, nullptr) == win32::ERROR_SUCCESS;
}

bool SetRegistryString(win32::HKEY root, const UTextRange<UTF8>& keyPath,
                       const UTextRange<UTF8>& valueName, const UTextRange<UTF8>& value) {
  const CopiedUString<UTF16> text = WindowsPlatform::MakeWideText(value);
  // The data is the text and its NUL unit; a text the registry's 32-bit size
  // cannot count is not written cut short.
  const std::size_t bytes = (text.Length() + 1) * 2;
  // A text of 2 units counts (2 + 1) * 2 = 6 bytes. This test and the name checks come before the
  // key is created, so a refused call leaves no new key behind.
  if (bytes > std::numeric_limits<std::uint32_t>::max()) return false;
  CopiedUString<UTF16> widePath;
  CopiedUString<UTF16> wideName;
  if (!WideName(keyPath, widePath) || !WideName(valueName, wideName)) return false;
  RegistryKey key;
  // Creating also opens a key that is already there, so new and existing keys take the same path.
  if (CreateRegistryKey(root, widePath.begin(), key, win32::REG_OPTION_NON_VOLATILE,
                        win32::KEY_ALL_ACCESS, nullptr) != win32::ERROR_SUCCESS) {
    return false;
  }
  // The byte count covers one unit beyond the text's length, so the wide text must be
  // NUL-terminated in memory.
  return win32::RegSetValueExW(key.Get(), wideName.begin(), 0, win32::REG_SZ,
                               reinterpret_cast<const win32::BYTE*>(text.begin()),
                               static_cast<win32::DWORD>(bytes)) == 0;
}

}  // namespace Windows
