// MastheadPartRanges: where the parts of a masthead's related body lie in
// the masthead text, as byte ranges from the first byte of a part's body up
// to the line break before the next delimiter. All zero when nothing was
// found.
#pragma once

#include <cstdint>

struct MastheadPartRange {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;

  bool IsEmpty() const noexcept { return begin == end; }
};

struct MastheadPartRanges {
  enum Index { kImage = 0, kUnnamedText = 1, kOperatorList = 2, kEncryptionCertificate = 3 };

  MastheadPartRange ranges[4];
};
