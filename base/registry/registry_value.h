// Reading values of an open registry key by their UTF-16 names: the raw
// query, REG_SZ text as a wide string, and the exceptions of the text reader.
#pragma once

#include <cstdint>
#include <string>

#include "base/strings/debuggable_exception.h"
#include "win32/registry.h"
#include "win32/win32_types.h"

namespace Windows {

// The value has no data.
class RegistryValueIsEmpty : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("Windows::RegistryValueIsEmpty")
};

// The value is not REG_SZ.
class WrongRegistryType : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("Windows::WrongRegistryType")
};

// What a raw value query answers.
struct RegistryValueInfo {
  std::uint32_t type = 0;  // REG_SZ 1, REG_DWORD 4, ...
  std::uint32_t size = 0;  // bytes of data
};

// RegQueryValueExW into the buffer (null: only type and size) of bufferSize
// bytes. A non-zero status throws Windows::Error, ERROR_MORE_DATA (234)
// included when the buffer is too small.
RegistryValueInfo QueryRegistryValue(win32::HKEY key, const char16_t* valueName, void* buffer,
                                     std::uint32_t bufferSize);

// Reads the value; when it is REG_SZ, out becomes its text up to the first
// NUL unit. A value of another type leaves out unchanged and still gives 0.
// Returns the status of the first failing query, with out unchanged.
win32::DWORD ReadRegistryStringValue(win32::HKEY key, const char16_t* valueName,
                                     std::u16string& out);

// The text before the first NUL unit, or the whole text when it has none.
std::u16string TrimAtNul(const std::u16string& text);

}  // namespace Windows

// The REG_SZ text of the value, up to its first NUL unit. Throws
// Windows::Error for a failed query (ERROR_MORE_DATA when the value grew
// while it was read), Windows::RegistryValueIsEmpty for a value without data
// (of any type), Windows::WrongRegistryType for a value that is not REG_SZ.
std::u16string ReadRegistryString(win32::HKEY key, const char16_t* valueName);
