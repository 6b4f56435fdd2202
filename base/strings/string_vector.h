// Lists of strings: standard vectors of CopiedUString<UTF8> and of text
// pairs. Copying a vector copies every string; destroying it destroys every
// string.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "base/strings/copied_ustring.h"
#include "base/strings/string_pair.h"

using UStringVector = std::vector<CopiedUString<UTF8>>;
using UStringPair = Pair<CopiedUString<UTF8>, CopiedUString<UTF8>>;
using UStringPairVector = std::vector<UStringPair>;

// Destroys `count` consecutive strings starting at `first`; the storage
// itself is left to its owner.
template <class String>
void DestroyStringRange(String* first, std::size_t count) noexcept {
  std::destroy_n(first, count);
}

// Destroys every string of the vector and frees its storage; the vector is
// left empty with no capacity.
template <class String>
void DestroyStringVector(std::vector<String>& strings) noexcept {
  std::vector<String>().swap(strings);
}
