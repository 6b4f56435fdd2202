// Protection of secret texts for storage: a protected text is "{obf}"
// followed by the Base64 text of a machine-scope data-protection blob of the
// clear text's UTF-8 bytes, so any user of the same computer can read it
// back and nobody can read it elsewhere.
#pragma once

#include <span>

#include "base/errors/exception_pl.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

namespace textobfuscator {

// One way of protecting texts.
struct ObfuscationScheme {
  bool (*IsObfuscated)(const UTextRange<UTF8>& text);
  CopiedUString<UTF8> (*Obfuscate)(const UTextRange<UTF8>& text);
  CopiedUString<UTF8> (*Deobfuscate)(const UTextRange<UTF8>& text);
};

// The schemes this system knows, newest first: only the marked
// machine-scope scheme below.
std::span<const ObfuscationScheme> Schemes() noexcept;

// True when the text is a protected text: "{obf}" at its start followed by a
// well-formed, non-empty Base64 text (standard alphabet, length a multiple
// of 4, "=" padding only at the end). A clear text that merely contains the
// marker, or starts with it followed by anything else, is not protected.
bool ContainsObfuscationMarker(const UTextRange<UTF8>& text);

// "{obf}" followed by the Base64 of the machine-scope blob of the text's
// bytes. Throws Windows::Error when the data protection fails.
CopiedUString<UTF8> Obfuscate(const UTextRange<UTF8>& text);

// The clear text of a protected text. Throws Windows::Error with
// ERROR_INVALID_DATA (13) for a text that is not a protected text, and with
// the data protection's code when the blob does not open (another computer's,
// altered).
CopiedUString<UTF8> Deobfuscate(const UTextRange<UTF8>& text);

// A text protected by an older scheme that was to be protected again.
class LegacyObfuscationException : public ExceptionPL {
 public:
  LegacyObfuscationException();
  LegacyObfuscationException(const LegacyObfuscationException& other) = default;
  OXL_EXCEPTION_TYPE_NAME("textobfuscator::LegacyObfuscationException")
};

}  // namespace textobfuscator
