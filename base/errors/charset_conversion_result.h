// Outcomes of character-set work: exception classes that double as result
// values. A result is thrown where an operation must not go on and returned
// where the caller decides (it then tests Succeeded).
//
// - CharacterSetResult: an ICUResult (icu_library.h) with the units that
//   failed to convert, as text.
// - WindowsCharacterSetResult: a Windows error code instead of an ICU code,
//   for the Windows code-page conversions.
// - InvalidTextEncoding: a byte outside US-ASCII where only US-ASCII may
//   stand.
//
// The text of a result (what, Message) is its Description, built as
// ICUResult's is (icu_library.h).
#pragma once

#include <unicode/utypes.h>

#include <cstdint>
#include <string>

#include "base/errors/icu_library.h"
#include "base/strings/debuggable_exception.h"
#include "win32/win32_types.h"

class CharacterSetResult : public ICUResult {
 public:
  // With the defaults: the plain success value that conversions start from.
  explicit CharacterSetResult(std::int32_t code = U_ZERO_ERROR, const char* function = nullptr);
  // The code, function name and exception data of result; no units.
  explicit CharacterSetResult(const ICUResult& result);
  // As above, listing the offending bytes: "\xHH" each, upper-case digits.
  // At most 127 are listed; a count below 1 lists none.
  CharacterSetResult(const ICUResult& result, const std::uint8_t* bytes, std::int8_t count);
  // As above, listing the offending UTF-16 units: "\xHHHH" each.
  CharacterSetResult(const ICUResult& result, const char16_t* units, std::int8_t count);
  CharacterSetResult(const CharacterSetResult& other);
  CharacterSetResult& operator=(const CharacterSetResult& other);
  ~CharacterSetResult() override;

  // "CharacterSetResult:", then " <charset>:" when a character-set name is
  // set, then " " and ICUResult::Description, then ` ["<units>"]` when units
  // are listed.
  std::string Description() const override;

  // The name of a character set; no operation sets it, so it is empty.
  const std::string& Charset() const noexcept { return charset_; }
  // The offending units as text; empty when none are listed.
  const std::string& Units() const noexcept { return units_; }
  OXL_EXCEPTION_TYPE_NAME("CharacterSetResult")

 private:
  std::string charset_;
  std::string units_;
};

class WindowsCharacterSetResult : public CharacterSetResult {
 public:
  // The Windows error code and the name of the function that failed (null:
  // no name). The ICU code is 0.
  WindowsCharacterSetResult(win32::DWORD windowsError, const char* function);
  WindowsCharacterSetResult(const WindowsCharacterSetResult& other);
  WindowsCharacterSetResult& operator=(const WindowsCharacterSetResult& other);
  ~WindowsCharacterSetResult() override;

  // The Windows error is 0.
  bool Succeeded() const noexcept override;
  // The Windows error.
  std::int64_t Code() const noexcept override;
  // The system's English text for the Windows error without its final CR LF;
  // empty when the system has none.
  std::string ErrorName() const override;
  // "WindowsCharacterSetResult:", then " <charset>:" when a character-set
  // name is set, then " Error <error> (<error name>)", then " in <function>"
  // when there is a function name.
  std::string Description() const override;

  win32::DWORD WindowsError() const noexcept { return windowsError_; }
  OXL_EXCEPTION_TYPE_NAME("WindowsCharacterSetResult")

 private:
  win32::DWORD windowsError_;
};

// A byte of 0x80 or above in text that must be US-ASCII.
class InvalidTextEncoding : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("InvalidTextEncoding")
};
