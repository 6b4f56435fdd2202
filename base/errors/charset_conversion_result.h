// Outcomes of character-set work: exception classes that double as result
// values. A result is thrown where an operation must not go on and returned
// where the caller decides (it then tests Succeeded).
//
// - ICUResult: an ICU status code and the name of the ICU function (or the
//   operation) that produced it.
// - CharacterSetResult: adds the units that failed to convert, as text.
// - WindowsCharacterSetResult: a Windows error code instead of an ICU code,
//   for the Windows code-page conversions.
// - InvalidTextEncoding: a byte outside US-ASCII where only US-ASCII may
//   stand.
//
// The text of a result (what, Message) is its Description, built the first
// time it is asked for and kept: every later call returns the same pointer,
// valid until the object is assigned to or destroyed.
#pragma once

#include <unicode/utypes.h>

#include <cstdint>
#include <string>

#include "base/strings/debuggable_exception.h"
#include "base/strings/utext_range.h"
#include "win32/win32_types.h"

class ICUResult : public DebuggableException {
 public:
  // code: an ICU status (<= 0 success or warning, > 0 failure); function: the
  // name of the function that gave it, or empty (a null pointer: empty).
  ICUResult(std::int32_t code, std::string function);
  ICUResult(std::int32_t code, const char* function);
  ICUResult(const ICUResult& other);
  ICUResult& operator=(const ICUResult& other);
  ~ICUResult() override;

  // The Description, or the type name when building it fails.
  const char* what() const noexcept override;
  // The text of what as a range; empty when that is empty.
  UTextRange<UTF8> Message() const override;

  // Code() <= 0.
  virtual bool Succeeded() const noexcept;
  // The ICU status (WindowsCharacterSetResult: the Windows error).
  virtual std::int64_t Code() const noexcept;
  // ICU's name of Code(), "[BOGUS UErrorCode]" for a code ICU does not list.
  virtual std::string ErrorName() const;
  // "UErrorCode=<code> [<error name>]", then " in <function>" when there is a
  // function name. A warning code is written with its minus sign.
  virtual std::string Description() const;

  // The ICU status as stored (0 for a WindowsCharacterSetResult).
  std::int32_t ICUCode() const noexcept { return code_; }
  // The name of the function that gave the code; may be empty.
  const std::string& Function() const noexcept { return function_; }
  OXL_EXCEPTION_TYPE_NAME("ICUResult")

 private:
  std::int32_t code_;
  std::string function_;
  // The text handed out by what; built once (see the file comment).
  mutable std::string text_;
  mutable bool textBuilt_ = false;
};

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
