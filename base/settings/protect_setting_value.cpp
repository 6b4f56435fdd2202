/*
 * Chooses the text to store by asking each scheme in turn whether it recognises the value: a match
 * at index 0 keeps the value, a match further on throws.
 */
#include "base/settings/protect_setting_value.h"

#include "base/settings/text_obfuscator.h"

CopiedUString<UTF8> ProtectSettingValue(const UTextRange<UTF8>& value) {
  const auto schemes = textobfuscator::Schemes();
  for (std::size_t i = 0; i < schemes.size(); ++i) {
    if (!schemes[i].IsObfuscated(value)) continue;
    if (i == 0) return CopiedUString<UTF8>(value);
    throw textobfuscator::LegacyObfuscationException();
  }
  // front() requires at least one scheme in the list.
  return schemes.front().Obfuscate(value);
}
