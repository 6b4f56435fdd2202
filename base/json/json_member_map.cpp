#include "base/json/json_member_map.h"

#include <cstring>
#include <limits>
#include <tuple>
#include <new>
#include <stdexcept>

#include "base/json/json_arena.h"
#include "base/json/json_value.h"

namespace {

constexpr std::size_t kMostMembers = std::numeric_limits<std::uint32_t>::max();

}  // namespace

JSONMemberMap::~JSONMemberMap() {
  clear();
  Free(members_, capacity_ * sizeof(value_type));
  Free(order_, capacity_ * sizeof(std::uint32_t));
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
  return found ? const_iterator(members_, order_, rank) : end();
}

void JSONMemberMap::InsertOrAssign(CopiedUString<UTF8>&& name, SharingPtr<JSONValue>&& value) {
  bool found = false;
  const std::size_t rank = LowerBound(name, found);
  if (found) {
    members_[order_ ? order_[rank] : rank].second = std::move(value);
    return;
  }
  const bool last = rank == size_;
  if (!last && order_ == nullptr) {
    // From now on the block's order is not the names' order: the list of
    // positions starts as the identity.
    order_ = static_cast<std::uint32_t*>(Room(capacity_ * sizeof(std::uint32_t)));
    for (std::uint32_t i = 0; i != size_; ++i) order_[i] = i;
  }
  if (size_ == capacity_) Grow();
  ::new (members_ + size_) value_type(std::move(name), std::move(value));
  if (order_ != nullptr) {
    std::memmove(order_ + rank + 1, order_ + rank, (size_ - rank) * sizeof(std::uint32_t));
    order_[rank] = size_;
  }
  ++size_;
}

void JSONMemberMap::Grow() {
  if (capacity_ == kMostMembers) throw std::length_error("JSON object too large");
  const std::size_t wanted = capacity_ < 4 ? 4 : std::size_t{capacity_} * 2;
  const std::size_t capacity = wanted < kMostMembers ? wanted : kMostMembers;
  auto* const members = static_cast<value_type*>(Room(capacity * sizeof(value_type)));
  std::uint32_t* order = nullptr;
  if (order_ != nullptr) {
    try {
      order = static_cast<std::uint32_t*>(Room(capacity * sizeof(std::uint32_t)));
    } catch (...) {
      Free(members, capacity * sizeof(value_type));
      throw;
    }
    std::memcpy(order, order_, size_ * sizeof(std::uint32_t));
  }
  // Moving a name or a value does not throw.
  for (std::uint32_t i = 0; i != size_; ++i) {
    ::new (members + i) value_type(std::move(members_[i]));
    members_[i].~value_type();
  }
  Free(members_, capacity_ * sizeof(value_type));
  Free(order_, capacity_ * sizeof(std::uint32_t));
  members_ = members;
  order_ = order;
  capacity_ = static_cast<std::uint32_t>(capacity);
}

void JSONMemberMap::ReserveExactly(std::size_t count) {
  if (count > kMostMembers) throw std::length_error("JSON object too large");
  if (count == 0 || members_ != nullptr) return;
  members_ = static_cast<value_type*>(Room(count * sizeof(value_type)));
  capacity_ = static_cast<std::uint32_t>(count);
}

void JSONMemberMap::AppendInOrder(const UTextRange<UTF8>& name, SharingPtr<JSONValue>&& value) {
  if (size_ == capacity_) Grow();
  ::new (members_ + size_) value_type(std::piecewise_construct, std::forward_as_tuple(name),
                                      std::forward_as_tuple(std::move(value)));
  if (order_ != nullptr) order_[size_] = size_;
  ++size_;
}

void JSONMemberMap::clear() noexcept {
  for (std::uint32_t i = size_; i != 0; --i) members_[i - 1].~value_type();
  size_ = 0;
  // Emptied, the members lie in name order again.
  if (order_ != nullptr) {
    Free(order_, capacity_ * sizeof(std::uint32_t));
    order_ = nullptr;
  }
}

void* JSONMemberMap::Room(std::size_t bytes) {
  if (arena_ != nullptr) return arena_->NodeRoom(bytes);
  return ::operator new(bytes);
}

void JSONMemberMap::Free(void* room, std::size_t bytes) noexcept {
  if (room == nullptr || arena_ != nullptr) return;
  ::operator delete(room, bytes);
}
