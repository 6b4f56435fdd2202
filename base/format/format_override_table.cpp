/*
 * Finds replacements by binary search over the registrant's pairs, which must already be sorted in
 * the order PairLess defines.
 */
#include "base/format/format_override_table.h"

#include <algorithm>

#include "base/format/format_errors.h"

namespace {

bool PairLess(const FormatOverridePair& a, const FormatOverridePair& b) noexcept {
  if (a.first < b.first) return true;
  if (b.first < a.first) return false;
  return a.second < b.second;
}

}  // namespace

const FormatOverridePair* FormatOverrideTable::LowerBound(
    const FormatOverridePair& pair) const noexcept {
  return std::lower_bound(first_, last_, pair, PairLess);
}

bool FormatOverrideTable::Contains(const UTextRange<UTF8>& key) const noexcept {
  // The empty replacement sorts before others of the same key, so the search lands on the key's
  // first pair; of duplicates, the smallest replacement wins.
  const FormatOverridePair* found = LowerBound(FormatOverridePair{key, {}});
  return found != last_ && found->first == key;
}

UTextRange<UTF8> FormatOverrideTable::Get(const UTextRange<UTF8>& key) const {
  const FormatOverridePair* found = LowerBound(FormatOverridePair{key, {}});
  // The lower bound may be the end or a greater key, so both are tested, the end first.
  if (found == last_ || !(found->first == key)) throw FormatOverrideNotFound();
  return found->second;
}
