// Reading one environment variable without throwing.
#pragma once

#include "base/strings/copied_ustring.h"

// True when the variable exists: its value, possibly empty, then replaces
// `value`. False when it is absent or cannot be read for any reason; `value`
// is then unchanged.
bool GetEnvironmentValue(const UTextRange<UTF8>& name, CopiedUString<UTF8>& value) noexcept;
