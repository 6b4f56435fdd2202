// An override table: replacement format texts, each registered for the key
// text a program states. The table is a view over the registrant's sorted
// array of (key, replacement) pairs; the array and its texts must outlive
// every registration of the table.
#pragma once

#include <cstddef>

#include "base/strings/string_pair.h"
#include "base/strings/utext_range.h"

// first: the key text; second: its replacement.
using FormatOverridePair = Pair<UTextRange<UTF8>, UTextRange<UTF8>>;

class FormatOverrideTable {
 public:
  // The pairs [first, last), sorted by key and then by replacement (bytes as
  // unsigned values, a prefix before the longer text).
  constexpr FormatOverrideTable(const FormatOverridePair* first,
                                const FormatOverridePair* last) noexcept
      : first_(first), last_(last) {}
  template <std::size_t N>
  constexpr explicit FormatOverrideTable(const FormatOverridePair (&pairs)[N]) noexcept
      : FormatOverrideTable(pairs, pairs + N) {}

  // The first pair not less than the given one, or last.
  const FormatOverridePair* LowerBound(const FormatOverridePair& pair) const noexcept;
  // True when the table has a pair for the key.
  bool Contains(const UTextRange<UTF8>& key) const noexcept;
  // The replacement for the key; throws FormatOverrideNotFound when there is
  // none.
  UTextRange<UTF8> Get(const UTextRange<UTF8>& key) const;

  const FormatOverridePair* First() const noexcept { return first_; }
  const FormatOverridePair* Last() const noexcept { return last_; }

 private:
  const FormatOverridePair* first_;
  const FormatOverridePair* last_;
};
