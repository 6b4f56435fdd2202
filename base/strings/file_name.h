// FileName: one validated component of a path (a file or directory name
// without any separator), used wherever a single name is joined to a
// directory.
#pragma once

#include "base/strings/copied_ustring.h"
#include "base/strings/debuggable_exception.h"

// A name holding a byte that no file name may hold, or too long for one.
class IllegalFileName : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("IllegalFileName")
};

// The name "." or "..", which stand for directories, not for a file.
class IllegalFileNameReserved : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("IllegalFileNameReserved")
};

// A name that has passed Assign's checks, or the empty name.
class FileName {
 public:
  // The longest name accepted, in bytes.
  static constexpr std::size_t kMaxLength = 256;

  FileName() noexcept = default;
  // Copies the text and checks it as Assign does.
  explicit FileName(const UTextRange<UTF8>& text) { Assign(text); }

  // Makes the name a copy of the text after checking it. An empty text gives
  // the empty name. Throws IllegalFileNameReserved for "." and "..", and
  // IllegalFileName for a text longer than kMaxLength bytes or one holding a
  // forbidden byte (see ContainsIllegalFileNameCharacter). On a throw the
  // name keeps its old text. Names of three or more dots, names beginning
  // with a dot, names ending in a dot or a space and UTF-8 sequences are
  // accepted.
  void Assign(const UTextRange<UTF8>& text);

  UTextRange<UTF8> Text() const noexcept { return name_.Text(); }
  bool IsEmpty() const noexcept { return name_.IsEmpty(); }
  // The name as a string, for code that joins it to a directory.
  const CopiedUString<UTF8>& String() const noexcept { return name_; }
  operator const CopiedUString<UTF8>&() const noexcept { return name_; }

 private:
  CopiedUString<UTF8> name_;
};

namespace WindowsPlatform {

// True when the text holds a byte that no file name may hold: the NUL byte,
// a control byte (1 to 31), or one of " * / : < > ? \ |. Bytes from 127 up
// (UTF-8 sequences) are allowed. The reserved names are not tested.
bool ContainsIllegalFileNameCharacter(const UTextRange<UTF8>& text) noexcept;

}  // namespace WindowsPlatform
