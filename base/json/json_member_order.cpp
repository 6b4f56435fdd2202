#include "base/json/json_member_order.h"

#include <algorithm>
#include <cstring>

#include "base/json/json_member_map.h"

namespace {

// The first eight bytes of a name, the first one highest, zero bytes after
// a shorter name: names whose numbers differ sort as the numbers do.
std::uint64_t NamePrefix(const UTextRange<UTF8>& name) noexcept {
  const std::size_t length = name.Length();
  std::uint64_t prefix = 0;
  if (length >= 8) {
    unsigned char bytes[8];
    std::memcpy(bytes, name.begin(), 8);
    for (unsigned char byte : bytes) prefix = prefix << 8 | byte;
    return prefix;
  }
  for (std::size_t i = 0; i != length; ++i) {
    prefix = prefix << 8 | static_cast<unsigned char>(name.begin()[i]);
  }
  return length == 0 ? 0 : prefix << (8 * (8 - length));
}

}  // namespace

const std::vector<JSONMemberOrder::Entry>* JSONMemberOrder::Sort(const UTextRange<UTF8>* names,
                                                                  std::size_t count) {
  entries_.clear();
  if (count == 0) return &entries_;
  ranks_.resize(count);
  // Sorted means each name strictly after the one before: a repeated name
  // must go.
  bool sorted = true;
  for (std::uint32_t i = 0; i != count; ++i) {
    ranks_[i] = Rank{NamePrefix(names[i]), i};
    if (i != 0 && sorted) {
      const std::uint64_t before = ranks_[i - 1].prefix;
      const std::uint64_t prefix = ranks_[i].prefix;
      sorted = before < prefix ||
               (before == prefix && JSONMemberMap::Compare(names[i - 1], names[i]) < 0);
    }
  }
  // Written in name order already (many writers sort their names).
  if (sorted) return nullptr;
  Shape& shape = shapes_[count % kShapes];
  const bool shaped = count <= kMostShapeMembers;
  if (shaped && Matches(shape, names, count)) return &shape.entries;
  SortRanks(names, count);
  auto same = [names](const Rank& a, const Rank& b) {
    return a.prefix == b.prefix &&
           JSONMemberMap::Compare(names[a.position], names[b.position]) == 0;
  };
  for (std::size_t i = 0; i != count;) {
    // A name given more than once keeps its first text and its last value.
    std::size_t last = i;
    while (last + 1 != count && same(ranks_[i], ranks_[last + 1])) ++last;
    entries_.push_back(Entry{ranks_[i].position, ranks_[last].position});
    i = last + 1;
  }
  if (shaped && entries_.size() == count) Keep(shape, names, count);
  return &entries_;
}

void JSONMemberOrder::SortRanks(const UTextRange<UTF8>* names, std::size_t count) {
  // Name order; equal names keep their order in the document.
  auto less = [names](const Rank& a, const Rank& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int order = JSONMemberMap::Compare(names[a.position], names[b.position]);
    return order != 0 ? order < 0 : a.position < b.position;
  };
  if (count > 32) {
    std::sort(ranks_.begin(), ranks_.begin() + static_cast<std::ptrdiff_t>(count), less);
    return;
  }
  // Objects are small: an insertion sort moves least.
  for (std::size_t i = 1; i != count; ++i) {
    const Rank rank = ranks_[i];
    std::size_t at = i;
    for (; at != 0 && less(rank, ranks_[at - 1]); --at) ranks_[at] = ranks_[at - 1];
    ranks_[at] = rank;
  }
}

bool JSONMemberOrder::Matches(const Shape& shape, const UTextRange<UTF8>* names,
                              std::size_t count) const {
  if (shape.prefixes.size() != count) return false;
  for (std::size_t i = 0; i != count; ++i) {
    if (shape.prefixes[i] != ranks_[i].prefix || shape.lengths[i] != names[i].Length()) {
      return false;
    }
  }
  std::size_t at = 0;
  for (std::size_t i = 0; i != count; ++i) {
    const std::size_t length = names[i].Length();
    if (length <= 8) continue;
    if (std::memcmp(names[i].begin() + 8, shape.tails.data() + at, length - 8) != 0) return false;
    at += length - 8;
  }
  return true;
}

// Called after the ranks were sorted, so the prefixes are made again.
void JSONMemberOrder::Keep(Shape& shape, const UTextRange<UTF8>* names, std::size_t count) {
  shape.prefixes.resize(count);
  shape.lengths.resize(count);
  shape.tails.clear();
  for (std::size_t i = 0; i != count; ++i) {
    shape.prefixes[i] = NamePrefix(names[i]);
    shape.lengths[i] = names[i].Length();
    if (names[i].Length() > 8) shape.tails.append(names[i].begin() + 8, names[i].end());
  }
  shape.entries = entries_;
}
