// Joining byte ranges into one output range.
#pragma once

#include <cstddef>
#include <cstring>

#include "base/strings/byte_cursor.h"

// The sum of the lengths of the byte ranges [first, last); an empty range
// counts 0. The elements have begin() and end() over bytes.
template <class RangeIterator>
std::size_t TotalLength(RangeIterator first, RangeIterator last) {
  std::size_t total = 0;
  for (; first != last; ++first) {
    auto begin = first->begin();
    auto end = first->end();
    if (begin < end) total += static_cast<std::size_t>(end - begin);
  }
  return total;
}

// Copies each byte range of [first, last) in turn into the output as far as
// it fits (a range that does not fit is cut, later ones are dropped) and
// returns the rest of the output that was not written.
template <class RangeIterator>
ByteCursor JoinRanges(ByteCursor out, RangeIterator first, RangeIterator last) {
  for (; first != last && !out.IsFull(); ++first) {
    auto begin = first->begin();
    auto end = first->end();
    if (!(begin < end)) continue;
    std::size_t count = static_cast<std::size_t>(end - begin);
    if (count > out.Room()) count = out.Room();
    std::memcpy(out.position, begin, count);
    out.position += count;
  }
  return out;
}
