/*
 * Reads a version text into numeric components and builds the one version this client reports,
 * refusing a text without the expected prefix.
 */
#include "server/database_version.h"

#include "base/log/requirement_failure.h"

namespace {

constexpr char kPrefix[] = "Tessary ";
constexpr std::uint32_t kLargestComponent = 65535;

VersionNumber Invalid() { return VersionNumber{{0, 0, 0, 0}, 4, false}; }

}  // namespace

VersionNumber ParseVersionNumber(const UTextRange<UTF8>& text) {
  VersionNumber number;
  if (text.IsEmpty()) return VersionNumber{{0, 0, 0, 0}, 4, true};
  std::uint32_t current = 0;
  // The end of the text closes a component just as a separator does, so "11.113" gives 11 and 113
  // with count 2, and "11." gives 11 and 0.
  for (const char* p = text.begin();; ++p) {
    const bool atEnd = p == text.end();
    if (atEnd || *p == '.' || *p == ',') {
      if (number.count == 4) return Invalid();
      number.components[number.count++] = current;
      current = 0;
      if (atEnd) break;
    } else if (*p >= '0' && *p <= '9') {
      current = current * 10 + static_cast<std::uint32_t>(*p - '0');
      // Checked after each digit, so current is at most 65535 before the next multiplication by
      // ten and cannot overflow 32 bits.
      if (current > kLargestComponent) return Invalid();
    } else {
      return Invalid();
    }
  }
  number.valid = true;
  return number;
}

DatabaseVersion::DatabaseVersion(const UTextRange<UTF8>& text) : text_(text) {
  if (!text.StartsWith(kPrefix)) {
    RaiseRequirementFailure("GetDatabaseVersion", 47, "StartsWith( version, U8( \"Tessary \" ) )");
  }
  // sizeof counts the closing NUL of kPrefix, hence the 1 taken off.
  const VersionNumber number =
      ParseVersionNumber(UTextRange<UTF8>(text.begin() + sizeof kPrefix - 1, text.end()));
  if (!number.valid) RaiseRequirementFailure("GetDatabaseVersion", 50, "validVersion");
  major_ = number.count >= 1 ? number.components[0] : 0;
  minor_ = number.count >= 2 ? number.components[1] : 0;
}

const DatabaseVersion& DatabaseVersion::Instance() {
  static const DatabaseVersion version("Tessary 11.113");
  return version;
}
