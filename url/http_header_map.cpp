/*
 * Stores header values under case-insensitive names while keeping a running size estimate. Add
 * checks the estimate against the limit before it changes anything, and lookups go by range,
 * without building a key string.
 */
#include "url/http_header_map.h"

#include <utility>

#include "base/strings/ascii.h"
#include "base/errors/exception_pl.h"

std::size_t HTTPHeaderNameHash::operator()(const UTextRange<UTF8>& name) const noexcept {
  std::uint32_t h = 0;
  for (char c : name) {
    // Folding must agree with HTTPHeaderNameEqual, or equal names would land in different buckets.
    std::uint32_t f = Ascii::LowerByte(static_cast<std::uint8_t>(c));
    h ^= f + 0x9E3779B9u + (h << 6) + (h >> 2);
  }
  return h;
}

bool HTTPHeaderNameEqual::operator()(const UTextRange<UTF8>& a,
                                     const UTextRange<UTF8>& b) const noexcept {
  return Ascii::EqualIgnoringCase(a, b);
}

HTTPHeaderMap::HTTPHeaderMap(std::uint64_t sizeLimit) : sizeLimit_(sizeLimit) {}

void HTTPHeaderMap::Add(const UTextRange<UTF8>& name, const UTextRange<UTF8>& value) {
  if (EstimatedSize() + name.Length() + value.Length() > sizeLimit_) {
    throw ExceptionPL(
        UTextRange<UTF8>("The maximun allowed size for HTTP headers has been reached."));
  }
  auto found = table_.find(name, HTTPHeaderNameHash(), HTTPHeaderNameEqual());
  if (found == table_.end()) {
    // The entry is built whole before it goes in, so a failure leaves the
    // map unchanged.
    Values values;
    values.emplace_back(value);
    // Taken before the move below, which may change the capacity. A 4-byte name with a 9-byte
    // value and one slot adds 4 + 9 + 80 = 93.
    std::uint64_t added = name.Length() + value.Length() + kValueSlotSize * values.capacity();
    table_.emplace(CopiedUString<UTF8>(name), std::move(values));
    entriesSize_ += added;
    return;
  }
  Values& values = found->second;
  std::uint64_t capacityBefore = values.capacity();
  values.emplace_back(value);
  // Slots are charged only when the vector grows, and the name was counted with its first value.
  entriesSize_ += value.Length() + kValueSlotSize * (values.capacity() - capacityBefore);
}

const HTTPHeaderMap::Values* HTTPHeaderMap::Find(const UTextRange<UTF8>& name) const {
  auto found = table_.find(name, HTTPHeaderNameHash(), HTTPHeaderNameEqual());
  return found == table_.end() ? nullptr : &found->second;
}

std::uint64_t HTTPHeaderMap::EstimatedSize() const noexcept {
  std::uint64_t tableSize = table_.empty() ? 0 : kTableSlotSize * table_.bucket_count();
  return entriesSize_ + tableSize;
}
