#include "cli/environment_value.h"

#include "base/system/environment_variable.h"

bool GetEnvironmentValue(const UTextRange<UTF8>& name, CopiedUString<UTF8>& value) noexcept {
  try {
    CopiedUString<UTF8> read;
    if (!Windows::QueryEnvironmentVariable(read, name)) return false;
    value = std::move(read);
    return true;
  } catch (...) {
    return false;
  }
}
