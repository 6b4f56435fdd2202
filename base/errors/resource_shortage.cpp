/*
 * Composes the full text of a ResourceShortage before its base class is constructed, and
 * recognises the Windows codes that stand for such a shortage.
 */
#include "base/errors/resource_shortage.h"

#include <cstdio>

#include "base/errors/windows_error.h"
#include "win32/error_codes.h"

namespace {

CopiedUString<UTF8> ShortageMessage(const UTextRange<UTF8>& what, win32::DWORD code) {
  CopiedUString<UTF8> message(UTextRange<UTF8>("Failed to read "));
  message += what;
  // The longest text is 18 characters up to and including 0x, 8 hexadecimal digits, a colon, a
  // space and the NUL: 29 in all.
  char number[32];
  std::snprintf(number, sizeof number, ": Windows Error 0x%x: ", static_cast<unsigned>(code));
  message += UTextRange<UTF8>(number);
  message += Windows::ErrorText(code, 0).Text();
  return message;
}

}  // namespace

ResourceShortage::ResourceShortage(const UTextRange<UTF8>& what, win32::DWORD code)
    : ExceptionPL(ShortageMessage(what, code).Text()), code_(code) {}

ResourceShortage::~ResourceShortage() = default;

bool IsResourceShortageCode(win32::DWORD code) noexcept {
  return code == win32::ERROR_TOO_MANY_OPEN_FILES || code == win32::ERROR_NOT_ENOUGH_MEMORY ||
         code == win32::ERROR_OUTOFMEMORY;
}
