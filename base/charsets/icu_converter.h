// ICUConverter: one ICU converter for a named character set, owned by the
// operation that opened it.
//
// It carries out every legacy character-set conversion: bytes to UTF-16 and
// back, bytes to UTF-8 and back, and bytes from one named character set into
// another. Opening fails loudly (an ICUResult is thrown); a conversion returns
// a CharacterSetResult, which the caller tests with Succeeded or throws. A
// failed conversion lists the units ICU could not convert and leaves its
// output argument as it was. A result's function name is that of the last
// ICU call made, or empty when no ICU call was needed.
//
// Output buffers are sized before the first ICU call (bytes to UTF-16: one
// unit per byte; UTF-16 to bytes: (units + 10) x the set's longest character;
// bytes to UTF-8: 3 x (bytes + 10)); ICU is called once more, with the length
// it reported, when that was too small. Inputs longer than ICU's 32-bit
// lengths are refused with U_INDEX_OUTOFBOUNDS_ERROR.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/charsets/encoded_data.h"
#include "base/errors/charset_conversion_result.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

struct UConverter;

class ICUConverter {
 public:
  // What is done with input the character set cannot take.
  enum CharacterAction : int {
    // The conversion ends with a failure.
    Stop = 0,
    // The input is written as an escape: "{U+00E9}" into a character set,
    // "%XFF" into Unicode.
    Escape = 1,
    // Characters the set leaves unassigned become its substitute ("?" into a
    // character set, ICU's U+FFFD into Unicode). With stop-on-illegal, an
    // illegal sequence still ends the conversion with a failure.
    Substitute = 2,
  };

  // Opens the converter for the name at once (Open). An empty name (a null
  // pointer for the C-string form) opens ICU's default converter. Throws
  // ICUResult when ICU cannot open the name or set the action's callbacks,
  // and for an action outside Stop, Escape and Substitute (code 1,
  // "InvalidCharacterAction").
  ICUConverter(const std::string& name, CharacterAction action, bool stopOnIllegal);
  ICUConverter(const UTextRange<UTF8>& name, CharacterAction action, bool stopOnIllegal);
  ICUConverter(const char* name, CharacterAction action, bool stopOnIllegal);
  ICUConverter(const ICUConverter&) = delete;
  ICUConverter& operator=(const ICUConverter&) = delete;
  ~ICUConverter();

  // Opens the named converter (null: ICU's default), replacing the one held,
  // installs the callbacks of this converter's action and takes the canonical
  // name. Throws ICUResult naming the step that failed ("ucnv_open",
  // "ucnv_setFromUCallBack", "ucnv_setToUCallBack", "ucnv_setSubstString",
  // "InvalidCharacterAction").
  void Open(const char* name, bool stopOnIllegal);

  // The bytes [begin, end), in this converter's character set, as UTF-16.
  CharacterSetResult ToUChars(const std::uint8_t* begin, const std::uint8_t* end, CopiedUString<UTF16>& out);
  // UTF-16 into this character set.
  CharacterSetResult FromUChars(const UTextRange<UTF16>& text, CopiedUString<UTF8>& out);
  // Bytes of this character set as UTF-8. Input to a UTF-8 converter is
  // copied unchanged, without validation.
  CharacterSetResult ToUTF8(const EncodedTextRange& in, CopiedUString<UTF8>& out);
  // UTF-8 into this character set. Into a UTF-8 converter the text is copied
  // unchanged, without validation.
  CharacterSetResult FromUTF8(const UTextRange<UTF8>& text, CopiedUString<UTF8>& out);
  // As FromUTF8; on success `out` holds the bytes labelled with this
  // converter's canonical name (ConstDataCapacityExceeded when that is
  // longer than 48 bytes).
  CharacterSetResult FromUTF8Labelled(const UTextRange<UTF8>& text, EncodedData& out);
  // Converts the input, whose character set is this converter's, into the
  // target's. `out` loses its bytes first; on success it holds the output
  // under the target's canonical name, or the input's bytes under the
  // input's own label when both converters have the same canonical name.
  // Throws NamedNotIANAUTF8Encoding when this converter is UTF-8, the
  // input's label is not "UTF-8" and the input holds a byte of 0x80 or above.
  CharacterSetResult Convert(const EncodedTextRange& in, ICUConverter& target, EncodedData& out);

  // The canonical name is exactly "UTF-8".
  bool IsUTF8() const noexcept { return isUTF8_; }
  // The canonical name of ICU's name for the converter; empty when ICU gives
  // no name.
  const std::string& CanonicalName() const noexcept { return canonicalName_; }
  CharacterAction Action() const noexcept { return action_; }
  bool StopsOnIllegal() const noexcept { return stopOnIllegal_; }

 private:
  struct Closer {
    void operator()(UConverter* converter) const noexcept;
  };

  // Sets the substitution string "?" and the substitute callbacks.
  void SetSubstitution(bool stopOnIllegal);
  // The failure of a conversion into Unicode, with the bytes ICU could not
  // convert when it can name them.
  CharacterSetResult FailedToUnicode(std::int32_t status, const char* function);
  // The failure of a conversion out of Unicode, with the UTF-16 units.
  CharacterSetResult FailedFromUnicode(std::int32_t status, const char* function);
  // Bytes into UTF-8 through ucnv_toAlgorithmic (action Substitute).
  CharacterSetResult ToUTF8Algorithmic(const EncodedTextRange& in, CopiedUString<UTF8>& out);
  // Bytes into UTF-8 through UTF-16 and a UTF-8 converter of this action.
  CharacterSetResult ToUTF8ThroughUChars(const EncodedTextRange& in, CopiedUString<UTF8>& out);

  bool isUTF8_ = false;
  std::string canonicalName_;
  std::unique_ptr<UConverter, Closer> converter_;
  CharacterAction action_;
  bool stopOnIllegal_;
};
