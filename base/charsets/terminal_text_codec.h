// Text between the program, whose text is UTF-8, and a user's terminal,
// which shows and sends text in the character set of the user's locale.
#pragma once

#include <string>

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

class TerminalTextCodec {
 public:
  // UTF-8 both ways: text is written and read as it is.
  TerminalTextCodec();
  // For the named character set (a locale's CODESET: "ISO-8859-1",
  // "EUC-JP", "GB18030"); a name ICU takes for UTF-8 gives the UTF-8 codec.
  // "UTF-8", "US-ASCII" and "ANSI_X3.4-1968" need no ICU; for any other
  // name, throws ICUResult when ICU cannot be loaded or does not know it.
  explicit TerminalTextCodec(const std::string& charsetName);

  // The name as given ("UTF-8" for the default codec).
  const std::string& Name() const noexcept { return name_; }
  bool IsUTF8() const noexcept { return kind_ == Kind::UTF8; }

  // The text as the terminal's bytes. UTF-8 gets it unchanged. Into any
  // other set every character is converted whole, so that no byte of it can
  // join a byte around it into another character; and a character that
  // could reach the terminal as a control is written as its escape instead:
  // - one the set lacks, and a C1 control (U+0080-U+009F), as "\u" and four
  //   lower-case hexadecimal digits ("\u00fc"), "\U" and eight above U+FFFF;
  // - in a set of one byte per character, one the set writes as a byte
  //   0x80-0x9F, which an 8-bit terminal reads as a C1 control;
  // - a byte that is not part of well-formed UTF-8, as "\x" and two digits.
  // ASCII, the controls the program writes (LF, TAB) among it, is copied.
  // Should ICU fail to open the set now, everything else is escaped.
  std::string Encode(const UTextRange<UTF8>& text) const;

  // The terminal's bytes as UTF-8 text; false, with `out` unchanged, when
  // they are not well-formed text in the set (for UTF-8: ill-formed UTF-8),
  // or hold a character the set does not map to Unicode.
  bool Decode(const UTextRange<UTF8>& bytes, CopiedUString<UTF8>& out) const;

 private:
  enum class Kind { UTF8, ASCII, Other };

  std::string name_;
  Kind kind_ = Kind::UTF8;
  bool singleByte_ = false;  // Other: one byte per character
};
