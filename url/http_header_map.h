// HTTPHeaderMap: HTTP header names with their values, names compared without
// regard to ASCII case (RFC 7230, 3.2).
//
// A hash map of Boost.Unordered from a name to its values, a small vector of
// Boost.Container with room for one value inline. An entry keeps the
// spelling of its first insertion; the values of one name keep the order in
// which they were added. Iteration visits the names in the table's order,
// not in the order of insertion. A map is used by one thread at a time.
#pragma once

#include <boost/container/small_vector.hpp>
#include <boost/unordered_map.hpp>
#include <cstddef>
#include <cstdint>

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

// The hash of a header name, the same for every spelling of the name in
// ASCII case: h starts at 0, and for each byte f, folded to lower case,
// h ^= f + 0x9E3779B9 + (h << 6) + (h >> 2), modulo 2^32.
struct HTTPHeaderNameHash {
  std::size_t operator()(const UTextRange<UTF8>& name) const noexcept;
};

// Equality of header names with A-Z equal to a-z; other bytes exactly.
struct HTTPHeaderNameEqual {
  bool operator()(const UTextRange<UTF8>& a, const UTextRange<UTF8>& b) const noexcept;
};

// The process-wide limit of a map's size estimate; nothing changes it.
inline constexpr std::uint64_t kHTTPHeaderSizeLimit = 0xFFFFFFFFu;

class HTTPHeaderMap {
 public:
  using Values = boost::container::small_vector<CopiedUString<UTF8>, 1>;
  using Table =
      boost::unordered_map<CopiedUString<UTF8>, Values, HTTPHeaderNameHash, HTTPHeaderNameEqual>;
  using const_iterator = Table::const_iterator;

  // An empty map under kHTTPHeaderSizeLimit; the limit can be given for a
  // test of the limit.
  explicit HTTPHeaderMap(std::uint64_t sizeLimit = kHTTPHeaderSizeLimit);

  // Appends a copy of the value to the values of the name, adding an entry
  // for a name not yet there. When the size estimate plus the lengths of
  // name and value would pass the limit, throws ExceptionPL "The maximun
  // allowed size for HTTP headers has been reached." and keeps the map as it
  // was.
  void Add(const UTextRange<UTF8>& name, const UTextRange<UTF8>& value);

  // The values of the name in any case, or null.
  const Values* Find(const UTextRange<UTF8>& name) const;

  // The number of names.
  std::size_t Size() const noexcept { return table_.size(); }
  bool IsEmpty() const noexcept { return table_.empty(); }
  const_iterator begin() const noexcept { return table_.begin(); }
  const_iterator end() const noexcept { return table_.end(); }

  // Over all names, the name's length, its values' lengths and 80 bytes per
  // value slot reserved; once the table holds an entry, also 172 bytes per
  // slot of the table (80 the size of a value, 172 of an entry, as the
  // estimate counts them).
  std::uint64_t EstimatedSize() const noexcept;

 private:
  static constexpr std::uint64_t kValueSlotSize = 80;
  static constexpr std::uint64_t kTableSlotSize = 172;

  Table table_;
  std::uint64_t sizeLimit_;
  // The names' and values' part of the estimate, kept as entries are added.
  std::uint64_t entriesSize_ = 0;
};
