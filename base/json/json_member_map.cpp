#include "base/json/json_member_map.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <tuple>

#include "base/json/json_container_room.h"

JSONMemberMap::~JSONMemberMap() {
  clear();
  FreeJSONContainerRoom(IsInArena(), members_);
}

int JSONMemberMap::Compare(const UTextRange<UTF8>& a, const UTextRange<UTF8>& b) noexcept {
  const std::size_t aLength = a.Length();
  const std::size_t bLength = b.Length();
  const std::size_t common = aLength < bLength ? aLength : bLength;
  // memcmp compares the bytes as unsigned char.
  const int bytes = common == 0 ? 0 : std::memcmp(a.begin(), b.begin(), common);
  if (bytes != 0) return bytes;
  return aLength < bLength ? -1 : aLength > bLength ? 1 : 0;
}

std::size_t JSONMemberMap::LowerBound(const UTextRange<UTF8>& name, bool& found) const noexcept {
  std::size_t low = 0;
  std::size_t high = size_;
  found = false;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const int order = Compare(At(middle).first, name);
    if (order < 0) {
      low = middle + 1;
    } else {
      if (order == 0) found = true;
      high = middle;
    }
  }
  return low;
}

JSONMemberMap::const_iterator JSONMemberMap::find(const UTextRange<UTF8>& name) const noexcept {
  bool found = false;
  const std::size_t rank = LowerBound(name, found);
  return found ? const_iterator(members_, Order(), rank) : end();
}

void JSONMemberMap::InsertOrAssign(CopiedUString<UTF8>&& name, SharingPtr<JSONValue>&& value) {
  bool found = false;
  const std::size_t rank = LowerBound(name, found);
  if (found) {
    const std::uint32_t* const order = Order();
    members_[order ? order[rank] : rank].second = std::move(value);
    return;
  }
  // A member that sorts before another is appended too; from then on the
  // list of positions gives the order.
  const bool ordered = Order() != nullptr || rank != size_;
  if (size_ == Capacity() || ordered != (Order() != nullptr)) {
    if (size_ == kMostMembers) throw std::length_error("JSON object too large");
    std::size_t capacity = Capacity();
    if (size_ == capacity) capacity = capacity < 4 ? 4 : capacity * 2;
    Reallocate(capacity < kMostMembers ? capacity : kMostMembers, ordered);
  }
  ::new (members_ + size_) value_type(std::move(name), std::move(value));
  if (std::uint32_t* const order = Order()) {
    std::memmove(order + rank + 1, order + rank, (size_ - rank) * sizeof(std::uint32_t));
    order[rank] = size_;
  }
  ++size_;
}

void JSONMemberMap::Reallocate(std::size_t capacity, bool ordered) {
  void* const block = JSONContainerRoom(this, IsInArena(), BlockSize(capacity, ordered));
  auto* const members = static_cast<value_type*>(block);
  const std::uint32_t* const oldOrder = Order();
  auto* const order = reinterpret_cast<std::uint32_t*>(members + capacity);
  if (ordered) {
    if (oldOrder != nullptr) {
      std::memcpy(order, oldOrder, size_ * sizeof(std::uint32_t));
    } else {
      for (std::uint32_t i = 0; i != size_; ++i) order[i] = i;
    }
  }
  // Moving a name or a value does not throw.
  for (std::uint32_t i = 0; i != size_; ++i) {
    ::new (members + i) value_type(std::move(members_[i]));
    members_[i].~value_type();
  }
  FreeJSONContainerRoom(IsInArena(), members_);
  members_ = members;
  capacity_ =
      static_cast<std::uint32_t>(capacity) | (capacity_ & kInArena) | (ordered ? kOrdered : 0);
}

void JSONMemberMap::ReserveExactly(std::size_t count) {
  if (count > kMostMembers) throw std::length_error("JSON object too large");
  if (count == 0 || members_ != nullptr) return;
  Reallocate(count, false);
}

void JSONMemberMap::AppendInOrder(const UTextRange<UTF8>& name, SharingPtr<JSONValue>&& value) {
  if (size_ == Capacity()) {
    if (size_ == kMostMembers) throw std::length_error("JSON object too large");
    const std::size_t capacity = size_ < 4 ? 4 : std::size_t{size_} * 2;
    Reallocate(capacity < kMostMembers ? capacity : kMostMembers, Order() != nullptr);
  }
  ::new (members_ + size_) value_type(std::piecewise_construct, std::forward_as_tuple(name),
                                      std::forward_as_tuple(std::move(value)));
  if (std::uint32_t* const order = Order()) order[size_] = size_;
  ++size_;
}

void JSONMemberMap::clear() noexcept {
  // The block stays, with its list of positions if it has one.
  for (std::uint32_t i = size_; i != 0; --i) members_[i - 1].~value_type();
  size_ = 0;
}
