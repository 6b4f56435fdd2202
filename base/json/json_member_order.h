// JSONMemberOrder: puts the members of an object, read in document order,
// into the byte order of their names, each name once.
//
// A name given more than once keeps its first text and the value of its last
// occurrence. Names are compared on their first eight bytes first (as one
// number) and in full only when those are equal. Objects of one document are
// often of a few shapes (the same names in the same order, as records of one
// kind are written): the order of recent shapes of up to kMostShapeMembers
// distinct names is kept, and an object of a kept shape takes it without
// sorting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/strings/utext_range.h"

class JSONMemberOrder {
 public:
  // One member of the result: the document position of the name kept and
  // that of the value kept.
  struct Entry {
    std::uint32_t name;
    std::uint32_t value;
  };

  static constexpr std::size_t kMostShapeMembers = 64;

  // Orders the names (document order, `count` of them, count below 2^32):
  // null when they are in name order already, each once; else the members
  // in name order, valid until the next call.
  const std::vector<Entry>* Sort(const UTextRange<UTF8>* names, std::size_t count);

 private:
  struct Rank {
    std::uint64_t prefix;
    std::uint32_t position;
  };
  // The names of a recent object, in document order, and their order.
  struct Shape {
    std::vector<std::uint64_t> prefixes;
    std::vector<std::size_t> lengths;
    // The bytes of each name after its first eight, one after another.
    std::string tails;
    std::vector<Entry> entries;
  };

  bool Matches(const Shape& shape, const UTextRange<UTF8>* names, std::size_t count) const;
  void Keep(Shape& shape, const UTextRange<UTF8>* names, std::size_t count);
  void SortRanks(const UTextRange<UTF8>* names, std::size_t count);

  std::vector<Rank> ranks_;
  std::vector<Entry> entries_;
  static constexpr std::size_t kShapes = 16;
  Shape shapes_[kShapes];
};
