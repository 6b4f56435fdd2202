/*
 * Reads raw values and REG_SZ text from an open key. Both text readers query twice, first for the
 * size and then into a zero-filled buffer rounded up to whole units, and both cut the text at its
 * first NUL. They differ in their answers: ReadRegistryStringValue returns a status and passes
 * over other types, while ReadRegistryString throws for a failure, for empty data and for a wrong
 * type.
 */
#include "base/registry/registry_value.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/errors/windows_error.h"
#include "win32/error_codes.h"

namespace Windows {
namespace {

// Units that hold size bytes.
std::size_t UnitsForBytes(std::uint32_t size) { return (std::size_t{size} + 1) / 2; }

// The bytes a buffer of that many units holds, as the registry counts them.
std::uint32_t BytesOfUnits(std::size_t units) {
  // The cap matters at the top of the range: a size of 0xFFFFFFFF gives 0x80000000 units, whose
  // 0x100000000 bytes would become 0 in a bare cast.
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(units * 2, std::numeric_limits<std::uint32_t>::max()));
}

// The text of a buffer that received size bytes: its whole units (an odd
// last byte completed by the buffer's zero), up to the first NUL.
std::u16string TextOfBuffer(std::u16string buffer, std::uint32_t size) {
  // A size of 5 keeps 3 units and a size of 0 keeps none; the minimum stops a larger size from
  // lengthening the buffer.
  buffer.resize(std::min(buffer.size(), UnitsForBytes(size)));
  return TrimAtNul(buffer);
}

}  // namespace

RegistryValueInfo QueryRegistryValue(win32::HKEY key, const char16_t* valueName, void* buffer,
                                     std::uint32_t bufferSize) {
  win32::DWORD type = 0;
  // Goes in as the buffer's capacity and comes back as the size of the data.
  win32::DWORD size = bufferSize;
  ThrowIfError(static_cast<win32::DWORD>(win32::RegQueryValueExW(
      key, valueName, nullptr, &type, static_cast<win32::BYTE*>(buffer), &size)));
  return RegistryValueInfo{type, size};
}

win32::DWORD ReadRegistryStringValue(win32::HKEY key, const char16_t* valueName,
                                     std::u16string& out) {
  win32::DWORD type = 0;
  win32::DWORD size = 0;
  auto status = static_cast<win32::DWORD>(
      win32::RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size));
  if (status != win32::ERROR_SUCCESS) return status;
  std::u16string buffer(UnitsForBytes(size), u'\0');
  // size still holds the measured byte count, so the room offered is exactly that, without the
  // rounding: 5 bytes for a buffer of 3 units.
  status = static_cast<win32::DWORD>(win32::RegQueryValueExW(
      key, valueName, nullptr, &type,
      buffer.empty() ? nullptr : reinterpret_cast<win32::BYTE*>(buffer.data()), &size));
  if (status != win32::ERROR_SUCCESS) return status;
  // The type is the one reported by the second query, together with the data itself.
  if (type == win32::REG_SZ) out = TextOfBuffer(std::move(buffer), size);
  return win32::ERROR_SUCCESS;
}

std::u16string TrimAtNul(const std::u16string& text) {
  // Without a NUL, find returns npos, which the minimum turns into the full length.
  return text.substr(0, std::min(text.find(u'\0'), text.size()));
}

}  // namespace Windows

std::u16string ReadRegistryString(win32::HKEY key, const char16_t* valueName) {
  const Windows::RegistryValueInfo measured =
      Windows::QueryRegistryValue(key, valueName, nullptr, 0);
  std::u16string buffer(Windows::UnitsForBytes(measured.size), u'\0');
  const Windows::RegistryValueInfo read =
      Windows::QueryRegistryValue(key, valueName, buffer.empty() ? nullptr : buffer.data(),
                                  Windows::BytesOfUnits(buffer.size()));
  // Emptiness is tested before the type, so an empty value of another type is reported as empty
  // and not as the wrong type.
  if (read.size == 0) throw Windows::RegistryValueIsEmpty();
  if (read.type != win32::REG_SZ) throw Windows::WrongRegistryType();
  return Windows::TextOfBuffer(std::move(buffer), read.size);
}
