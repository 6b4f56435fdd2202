/*
 * Turns UTF-8 text into a terminal's character set and back. The constructor sorts the set into
 * one of three kinds, opening a converter only to check a name it does not know itself, and that
 * kind picks the path in Encode and Decode. No converter is kept: each call that needs one opens
 * its own from the stored name, so no conversion state passes between calls. Encode goes character
 * by character and falls back to escapes, whereas Decode converts the whole input at once or
 * rejects it.
 */
#include "base/charsets/terminal_text_codec.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "base/charsets/utf8_validation.h"
#include "base/errors/icu_library.h"
#include "base/errors/utf_conversions.h"

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

struct ConverterCloser {
  void operator()(UConverter* converter) const noexcept { ICU().ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A converter for the set that stops at every character it cannot convert,
// both ways, instead of substituting one.
Converter OpenStrict(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  // Owned before the first status test, so a throw from any later step still closes the converter.
  Converter converter(ICU().ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status)) throw ICUResult(status, "ucnv_open");
  ICU().ucnv_setFromUCallBack(converter.get(), ICU().UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr,
                              nullptr, &status);
  if (U_FAILURE(status)) throw ICUResult(status, "ucnv_setFromUCallBack");
  ICU().ucnv_setToUCallBack(converter.get(), ICU().UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr,
                            nullptr, &status);
  if (U_FAILURE(status)) throw ICUResult(status, "ucnv_setToUCallBack");
  return converter;
}

void AppendCodePointEscape(std::string& out, UChar32 codePoint) {
  const bool wide = codePoint > 0xFFFF;
  out += wide ? "\\U" : "\\u";
  for (int shift = wide ? 28 : 12; shift >= 0; shift -= 4) {
    out += kHexDigits[(codePoint >> shift) & 0x0F];
  }
}

void AppendByteEscape(std::string& out, std::uint8_t byte) {
  out += "\\x";
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

// The character in the converter's set, whole; false when the set lacks it
// or ICU fails.
bool ConvertCharacter(UConverter* converter, UChar32 codePoint, std::string& bytes) {
  // Two units, since a character above U+FFFF becomes a surrogate pair.
  UChar units[2];
  int32_t count = 0;
  U16_APPEND_UNSAFE(units, count, codePoint);
  char buffer[32];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t written =
      ICU().ucnv_fromUChars(converter, buffer, sizeof buffer, units, count, &status);
  if (U_FAILURE(status) || written <= 0 || written > static_cast<int32_t>(sizeof buffer)) {
    return false;
  }
  bytes.assign(buffer, static_cast<std::size_t>(written));
  return true;
}

// Asked only about sets of one byte per character; in a multi-byte set such as GB18030 these
// values are ordinary parts of a character.
bool HoldsC1Byte(const std::string& bytes) {
  for (const char byte : bytes) {
    const auto value = static_cast<std::uint8_t>(byte);
    if (value >= 0x80 && value <= 0x9F) return true;
  }
  return false;
}

}  // namespace

TerminalTextCodec::TerminalTextCodec() : name_("UTF-8") {}

TerminalTextCodec::TerminalTextCodec(const std::string& charsetName) : name_(charsetName) {
  if (charsetName == "UTF-8") return;
  if (charsetName == "US-ASCII" || charsetName == "ANSI_X3.4-1968") {
    kind_ = Kind::ASCII;
    return;
  }
  const Converter converter = OpenStrict(charsetName);
  UErrorCode status = U_ZERO_ERROR;
  const char* canonical = ICU().ucnv_getName(converter.get(), &status);
  if (U_FAILURE(status)) throw ICUResult(status, "ucnv_getName");
  // Compares ICU's canonical name, so an alias such as "utf8" ends up with the same kind as
  // "UTF-8", while name_ keeps the spelling given.
  if (std::strcmp(canonical, "UTF-8") == 0) {
    kind_ = Kind::UTF8;
  } else if (std::strcmp(canonical, "US-ASCII") == 0) {
    kind_ = Kind::ASCII;
  } else {
    kind_ = Kind::Other;
    singleByte_ = ICU().ucnv_getMaxCharSize(converter.get()) == 1;
  }
}

std::string TerminalTextCodec::Encode(const UTextRange<UTF8>& text) const {
  if (kind_ == Kind::UTF8) return std::string(text.begin(), text.end());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.begin());
  const auto length = static_cast<int32_t>(text.Length());
  // Without a converter (ICU failed since the codec was made) every
  // character outside ASCII is escaped.
  Converter converter;
  if (kind_ == Kind::Other) {
    try {
      converter = OpenStrict(name_);
    } catch (const ICUResult&) {
    }
  }
  std::string out;
  out.reserve(text.Length());
  std::string character;
  for (int32_t at = 0; at < length;) {
    const int32_t start = at;
    UChar32 codePoint = 0;
    U8_NEXT(bytes, at, length, codePoint);
    if (codePoint < 0) {
      // U8_NEXT has moved `at` past the ill-formed bytes only: 41 C3 28 comes out as "A", "\xc3",
      // "(".
      for (int32_t i = start; i < at; ++i) AppendByteEscape(out, bytes[i]);
    } else if (codePoint < 0x80) {
      out += static_cast<char>(codePoint);
    } else if (codePoint <= 0x9F || converter == nullptr ||
               !ConvertCharacter(converter.get(), codePoint, character) ||
               (singleByte_ && HoldsC1Byte(character))) {
      AppendCodePointEscape(out, codePoint);
    } else {
      out += character;
    }
  }
  return out;
}

bool TerminalTextCodec::Decode(const UTextRange<UTF8>& bytes, CopiedUString<UTF8>& out) const {
  if (kind_ != Kind::Other) {
    if (!ValidateUTF8(bytes).Succeeded()) return false;
    if (kind_ == Kind::ASCII) {
      for (const char byte : bytes) {
        if (static_cast<std::uint8_t>(byte) >= 0x80) return false;
      }
    }
    out = CopiedUString<UTF8>(bytes);
    return true;
  }
  if (bytes.IsEmpty()) {
    out = CopiedUString<UTF8>();
    return true;
  }
  // Unlike in Encode, an ICUResult from a failed open goes on to the caller.
  const Converter converter = OpenStrict(name_);
  // No set takes fewer than one byte for a UTF-16 unit.
  const auto length = static_cast<int32_t>(bytes.Length());
  CopiedUString<UTF16> units;
  // The extra unit leaves room for the NUL that ucnv_toUChars adds.
  units.Reset(bytes.Length() + 1, bytes.Length() + 1);
  UErrorCode status = U_ZERO_ERROR;
  const int32_t count = ICU().ucnv_toUChars(converter.get(), units.Data(), length + 1,
                                            bytes.begin(), length, &status);
  // Leaves before `out` is assigned, so a rejected input does not change it.
  if (U_FAILURE(status) || count < 0 || count > length) return false;
  out = UTF16ToUTF8(UTextRange<UTF16>(units.Data(), units.Data() + count));
  return true;
}
