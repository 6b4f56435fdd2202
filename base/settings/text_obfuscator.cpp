#include "base/settings/text_obfuscator.h"

#include <cstdint>
#include <vector>

#include "base/codecs/base64.h"
#include "base/errors/windows_error.h"
#include "base/system/data_protection.h"
#include "win32/data_protection.h"
#include "win32/error_codes.h"

namespace textobfuscator {
namespace {

constexpr UTextRange<UTF8> kMarker("{obf}");

// The blob of a protected text: "{obf}" at its start, then Base64 text that
// decodes (skipping every byte outside the alphabet, as Base64Decode does)
// to bytes of the form of a data-protection blob. False for anything else.
bool ProtectedBlob(const UTextRange<UTF8>& text, std::vector<std::uint8_t>& blob) {
  if (!text.StartsWith(kMarker)) return false;
  const auto* begin = reinterpret_cast<const std::uint8_t*>(text.begin() + kMarker.Length());
  const auto* end = reinterpret_cast<const std::uint8_t*>(text.end());
  blob = Base64Decode(begin, end);
  return win32::IsProtectedDataBlob(blob.data(), blob.size());
}

constexpr ObfuscationScheme kSchemes[] = {
    {ContainsObfuscationMarker, Obfuscate, Deobfuscate},
};

}  // namespace

std::span<const ObfuscationScheme> Schemes() noexcept { return kSchemes; }

bool ContainsObfuscationMarker(const UTextRange<UTF8>& text) {
  std::vector<std::uint8_t> blob;
  return ProtectedBlob(text, blob);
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
  std::vector<std::uint8_t> blob;
  if (!ProtectedBlob(text, blob)) throw Windows::Error(win32::ERROR_INVALID_DATA);
  std::vector<std::uint8_t> clear = Windows::UnprotectData(blob, {}, nullptr, 0);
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
