// ProtectSettingValue: the text the setting store writes for the value of a
// protected setting.
#pragma once

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

// The value unchanged when the newest scheme already protects it, else the
// newest scheme's protected text of it; never protected twice. Throws
// textobfuscator::LegacyObfuscationException for a value that only an older
// scheme recognises, and Windows::Error when the protection fails.
CopiedUString<UTF8> ProtectSettingValue(const UTextRange<UTF8>& value);
