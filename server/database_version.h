// DatabaseVersion: the version of the server's database that this client
// speaks, sent with every REST request.
#pragma once

#include <cstdint>

#include "base/strings/copied_ustring.h"

// Up to four components of a version number such as "11.113".
struct VersionNumber {
  std::uint32_t components[4] = {0, 0, 0, 0};
  int count = 0;
  bool valid = false;
};

// Components separated by '.' or ',', each at most 65535; an empty
// component is 0, an empty text is valid with four zeros. More than four
// components, a larger value or any other byte make the text invalid: four
// zeros and valid false.
VersionNumber ParseVersionNumber(const UTextRange<UTF8>& text);

class DatabaseVersion {
 public:
  // The text must be "Tessary " followed by a valid version number; anything
  // else raises RequirementFailure.
  explicit DatabaseVersion(const UTextRange<UTF8>& text);

  // The process-wide version, "Tessary 11.113".
  static const DatabaseVersion& Instance();

  std::uint32_t Major() const noexcept { return major_; }
  std::uint32_t Minor() const noexcept { return minor_; }
  const CopiedUString<UTF8>& Text() const noexcept { return text_; }

 private:
  std::uint32_t major_ = 0;
  std::uint32_t minor_ = 0;
  CopiedUString<UTF8> text_;
};
