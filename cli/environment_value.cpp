/*
 * Reads environment variables as raw bytes and lets UserText or UserPath turn them into checked
 * text. An unset variable is reported by the return value, an unreadable one by an exception, so
 * callers can tell the two apart.
 */
#include "cli/environment_value.h"

#include <string>
#include <string_view>

#include "cli/user_text.h"
#include "win32/environment.h"
#include "win32/state_directory.h"

namespace {

// The variable's bytes; false when it is not set.
bool ReadBytes(const UTextRange<UTF8>& name, std::string& bytes) {
  return win32::ReadEnvironmentVariable(std::string(name.begin(), name.end()).c_str(), bytes);
}

std::string NameOf(const UTextRange<UTF8>& name) { return std::string(name.begin(), name.end()); }

}  // namespace

bool GetEnvironmentValue(const UTextRange<UTF8>& name, CopiedUString<UTF8>& value) {
  std::string bytes;
  if (!ReadBytes(name, bytes)) return false;
  // Assigned only after UserText has returned, so a refused value leaves the caller's old one in
  // place.
  value = UserText(UTextRange<UTF8>(std::string_view(bytes)), "The value of " + NameOf(name));
  return true;
}

bool GetEnvironmentPath(const UTextRange<UTF8>& name, CopiedUString<UTF8>& value) {
  std::string bytes;
  if (!ReadBytes(name, bytes)) return false;
  value = UserPath(UTextRange<UTF8>(std::string_view(bytes)), "The path in " + NameOf(name));
  return true;
}

void RequireUTF8PathEnvironment() {
  for (const char* name : win32::PathEnvironmentVariables()) {
    std::string bytes;
    if (!win32::ReadEnvironmentVariable(name, bytes)) continue;
    // The result is dropped; the call is made for the exception it throws on bytes that are not
    // UTF-8.
    UserPath(UTextRange<UTF8>(std::string_view(bytes)), std::string("The path in ") + name);
  }
}
