#include "base/settings/text_obfuscator.h"

#include <cstdint>
#include <vector>

#include "base/codecs/base64.h"
#include "base/errors/windows_error.h"
#include "base/system/data_protection.h"
#include "win32/error_codes.h"

namespace textobfuscator {
namespace {

constexpr UTextRange<UTF8> kMarker("{obf}");

bool IsBase64Unit(char unit) {
  return (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z') ||
         (unit >= '0' && unit <= '9') || unit == '+' || unit == '/';
}

// Non-empty, a multiple of 4 long, alphabet units only, with at most two "="
// at the very end.
bool IsWellFormedBase64(const char* begin, const char* end) {
  const std::size_t length = static_cast<std::size_t>(end - begin);
  if (length == 0 || length % 4 != 0) return false;
  std::size_t padding = 0;
  // Both reads are in bounds because the length is at least 4 here. "QQ==" counts 2 and "QUI="
  // counts 1.
  if (end[-1] == '=') ++padding;
  if (end[-2] == '=') ++padding;
  // One "=" that is not the last unit, as in "QQ=A", is not padding.
  if (padding == 1 && end[-2] == '=') return false;
  // Stops before the padding, so a further "=" is refused: "A===" counts 2, and the "=" left in
  // "A=" fails the alphabet test.
  for (const char* p = begin; p != end - padding; ++p) {
    if (!IsBase64Unit(*p)) return false;
  }
  return true;
}

// The order is newest first, so a newer scheme belongs at the front.
constexpr ObfuscationScheme kSchemes[] = {
    {ContainsObfuscationMarker, Obfuscate, Deobfuscate},
};

}  // namespace

std::span<const ObfuscationScheme> Schemes() noexcept { return kSchemes; }

bool ContainsObfuscationMarker(const UTextRange<UTF8>& text) {
  return text.StartsWith(kMarker) &&
         IsWellFormedBase64(text.begin() + kMarker.Length(), text.end());
}

CopiedUString<UTF8> Obfuscate(const UTextRange<UTF8>& text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.begin());
  const std::vector<std::uint8_t> blob =
      Windows::ProtectData({bytes, text.Length()}, u"", {}, nullptr,
                           win32::CRYPTPROTECT_LOCAL_MACHINE);
  const std::string encoded = Base64Encode(blob.data(), blob.data() + blob.size());
  CopiedUString<UTF8> result(kMarker);
  result.Append(UTextRange<UTF8>(encoded.data(), encoded.data() + encoded.size()));
  return result;
}

CopiedUString<UTF8> Deobfuscate(const UTextRange<UTF8>& text) {
  // Only a protected text is decoded: anything else, a clear text above all,
  // is refused instead of being turned into garbage bytes.
  if (!ContainsObfuscationMarker(text)) throw Windows::Error(win32::ERROR_INVALID_DATA);
  const auto* begin = reinterpret_cast<const std::uint8_t*>(text.begin() + kMarker.Length());
  const auto* end = reinterpret_cast<const std::uint8_t*>(text.end());
  const std::vector<std::uint8_t> blob = Base64Decode(begin, end);
  // The machine-scope flag is needed only when protecting, so none is passed here.
  std::vector<std::uint8_t> clear = Windows::UnprotectData(blob, {}, nullptr, 0);
  // Declared after clear, so it wipes the bytes before the vector frees them, both on return and
  // when building the result throws. The result is already copied by then.
  struct Wipe {
    std::vector<std::uint8_t>& bytes;
    ~Wipe() { Windows::WipeBytes(bytes); }
  } wipe{clear};
  const char* data = reinterpret_cast<const char*>(clear.data());
  return CopiedUString<UTF8>(data, data + clear.size());
}

LegacyObfuscationException::LegacyObfuscationException()
    : ExceptionPL(UTextRange<UTF8>("Impossible to obfuscate legacy obfusctaed password")) {}

}  // namespace textobfuscator
