#include "base/charsets/deployment_charset.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <utility>

#include "base/charsets/charset_names.h"
#include "base/charsets/utf8_validation.h"

namespace {

ConstData<48> NameOf(const char* text) { return ConstData<48>(UTextRange<UTF8>(text)); }

ConstData<48>& DeploymentName() {
  static ConstData<48> name = NameOf("US-ASCII");
  return name;
}

ConstData<48>& DefaultConverterName() {
  static ConstData<48> name = NameOf("US-ASCII");
  return name;
}

// The canonical name of the converter for the name (null: ICU's default
// converter), or DefaultCharsetName() when it cannot be opened.
std::string CanonicalNameOrDefault(const char* name) {
  try {
    ICUConverter converter(name, ICUConverter::Stop, true);
    return converter.CanonicalName();
  } catch (...) {
    return DefaultCharsetName();
  }
}

ConstData<48> ToConstData(const std::string& text) {
  return ConstData<48>(UTextRange<UTF8>(std::string_view(text)));
}

std::mutex& PendingLock() {
  static std::mutex lock;
  return lock;
}

// The source of the name SetDeploymentCharsetLater left for the first read.
std::function<std::string()>& PendingName() {
  static std::function<std::string()> name;
  return name;
}

void SetNames(const std::string& name) {
  DeploymentName() = ToConstData(CanonicalNameOrDefault(name.empty() ? nullptr : name.c_str()));
  DefaultConverterName() = ToConstData(CanonicalNameOrDefault(nullptr));
}

void SetPendingNames() {
  const std::lock_guard<std::mutex> hold(PendingLock());
  if (!PendingName()) return;
  SetNames(PendingName()());
  PendingName() = nullptr;
}

// The UTF-16 units of the character of the text that begins at or holds
// the byte (none at the end of the text).
int UnitsOfCharacterAt(UTextRange<UTF8> text, std::size_t byte, char16_t (&units)[2]) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.begin());
  while (byte != 0 && byte < text.Length() && U8_IS_TRAIL(bytes[byte])) --byte;
  if (byte >= text.Length()) return 0;
  UChar32 character;
  U8_NEXT_UNSAFE(bytes, byte, character);
  int count = 0;
  U16_APPEND_UNSAFE(units, count, character);
  return count;
}

// Whether the bytes the converter made of the text read back as the text:
// success, or the failure of reading them, or U_INVALID_CHAR_FOUND listing
// the first character that comes back as another or not at all. (ICU's
// from-Unicode tables map some characters one way only, without an error:
// private-use characters onto others, unassigned default-ignorable ones onto
// nothing.)
CharacterSetResult ReadsBack(ICUConverter& converter, const EncodedData& bytes,
                             UTextRange<UTF8> text) {
  CopiedUString<UTF8> back;
  CharacterSetResult result = converter.ToUTF8(bytes.Range(), back);
  if (!result.Succeeded() || back.Text() == text) return result;
  const std::size_t differs = static_cast<std::size_t>(
      std::mismatch(text.begin(), text.end(), back.begin(), back.end()).first - text.begin());
  char16_t units[2];
  return CharacterSetResult(ICUResult(U_INVALID_CHAR_FOUND, "CheckTextEncodable"), units,
                            static_cast<std::int8_t>(UnitsOfCharacterAt(text, differs, units)));
}

}  // namespace

const ConstData<48>& DeploymentCharsetName() {
  SetPendingNames();
  return DeploymentName();
}

const ConstData<48>& UTF8CharsetName() {
  static const ConstData<48> name = NameOf("UTF-8");
  return name;
}

const ConstData<48>& DefaultConverterCharsetName() {
  SetPendingNames();
  return DefaultConverterName();
}

void SetDeploymentCharset(const std::string& name) {
  const std::lock_guard<std::mutex> hold(PendingLock());
  PendingName() = nullptr;
  SetNames(name);
}

void SetDeploymentCharsetLater(std::function<std::string()> name) {
  const std::lock_guard<std::mutex> hold(PendingLock());
  PendingName() = std::move(name);
}

EncodedData EncodeText(const ConstData<48>& charset, UTextRange<UTF8> text,
                       ICUConverter::CharacterAction action) {
  ICUConverter converter(charset.Text(), action, true);
  EncodedData bytes;
  CharacterSetResult result = converter.FromUTF8Labelled(text, bytes);
  if (!result.Succeeded()) throw result;
  return bytes;
}

CharacterSetResult CheckTextEncodable(UTextRange<UTF8> text, const ConstData<48>& target) {
  CharacterSetResult result;
  try {
    ICUConverter source(UTF8CharsetName().Text(), ICUConverter::Stop, true);
    ICUConverter converter(target.Text(), ICUConverter::Stop, true);
    EncodedData output(target, nullptr, nullptr);
    EncodedTextRange in{UTF8CharsetName(), reinterpret_cast<const std::uint8_t*>(text.begin()),
                        reinterpret_cast<const std::uint8_t*>(text.end())};
    result = source.Convert(in, converter, output);
    if (result.Succeeded() && converter.IsUTF8()) {
      if (!SameCharsetName(output.Charset(), UTF8CharsetName())) {
        for (const std::uint8_t* p = output.begin(); p != output.end(); ++p) {
          if (*p >= 0x80) throw NamedNotIANAUTF8Encoding();
        }
      }
      result = ValidateUTF8(UTextRange<UTF8>(reinterpret_cast<const char*>(output.begin()),
                                             reinterpret_cast<const char*>(output.end())));
    } else if (result.Succeeded()) {
      result = ReadsBack(converter, output, text);
    }
  } catch (const CharacterSetResult& failure) {
    result = failure;
  } catch (const ICUResult& failure) {
    result = CharacterSetResult(failure);
  }
  return result;
}
