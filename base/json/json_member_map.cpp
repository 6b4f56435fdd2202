#include "base/json/json_member_map.h"

#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>
#include <tuple>

#include "base/json/json_container_room.h"

// The blocks and the name order of a spilled map. Block 0 is the block the
// map had before it spilled (firstCapacity members); block k > 0 holds
// 2^(k+1) members and is made when the first of them is placed.
struct JSONMemberMap::Spill {
  static constexpr std::size_t kBlocks = 30;  // enough for kMostMembers
  value_type* blocks[kBlocks] = {};
  std::uint32_t firstCapacity = 0;
  std::uint32_t orderCapacity = 0;
  // Where the member of each rank lies; null while every member was added
  // in name order, so that ranks and positions agree.
  std::uint32_t* order = nullptr;

  // The block of `position`, and its place there.
  void Locate(std::uint32_t position, std::size_t& block, std::size_t& offset) const noexcept {
    if (position < firstCapacity) {
      block = 0;
      offset = position;
      return;
    }
    const std::size_t past = std::size_t{position} - firstCapacity + 4;
    const int width = std::bit_width(past);
    block = static_cast<std::size_t>(width) - 2;
    offset = past - (std::size_t{1} << (width - 1));
  }
  static std::size_t BlockCapacity(std::size_t block) noexcept { return std::size_t{2} << block; }
};

JSONMemberMap::~JSONMemberMap() {
  clear();
  if (!IsSpilled()) {
    Free(block_);
    return;
  }
  auto* const spill = static_cast<Spill*>(block_);
  for (value_type* block : spill->blocks) Free(block);
  Free(spill->order);
  Free(spill);
}

void* JSONMemberMap::Room(std::size_t bytes) const {
  return JSONContainerRoom(this, IsInArena(), bytes);
}

void JSONMemberMap::Free(void* room) const noexcept { FreeJSONContainerRoom(IsInArena(), room); }

int JSONMemberMap::Compare(const UTextRange<UTF8>& a, const UTextRange<UTF8>& b) noexcept {
  const std::size_t aLength = a.Length();
  const std::size_t bLength = b.Length();
  const std::size_t common = aLength < bLength ? aLength : bLength;
  // memcmp compares the bytes as unsigned char.
  const int bytes = common == 0 ? 0 : std::memcmp(a.begin(), b.begin(), common);
  if (bytes != 0) return bytes;
  return aLength < bLength ? -1 : aLength > bLength ? 1 : 0;
}

const JSONMemberMap::value_type& JSONMemberMap::SpilledMember(
    std::uint32_t position) const noexcept {
  const auto* const spill = static_cast<const Spill*>(block_);
  std::size_t block = 0;
  std::size_t offset = 0;
  spill->Locate(position, block, offset);
  return spill->blocks[block][offset];
}

std::uint32_t JSONMemberMap::SpilledPosition(std::size_t rank) const noexcept {
  const std::uint32_t* const order = static_cast<const Spill*>(block_)->order;
  return order != nullptr ? order[rank] : static_cast<std::uint32_t>(rank);
}

std::size_t JSONMemberMap::RankOf(std::uint32_t position) const noexcept {
  if (position == kNoPosition) return size_;
  bool found = false;
  return LowerBound(Member(position).first, found);
}

std::size_t JSONMemberMap::LowerBound(const UTextRange<UTF8>& name, bool& found) const noexcept {
  std::size_t low = 0;
  std::size_t high = size_;
  found = false;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const int order = Compare(Member(PositionAt(middle)).first, name);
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
  return found ? const_iterator(this, rank) : end();
}

void JSONMemberMap::InsertOrAssign(CopiedUString<UTF8>&& name, SharingPtr<JSONValue>&& value) {
  bool found = false;
  const std::size_t rank = LowerBound(name, found);
  if (found) {
    MemberAt(PositionAt(rank)).second = std::move(value);
    return;
  }
  Insert(rank, std::move(name), std::move(value));
}

void JSONMemberMap::Insert(std::size_t rank, CopiedUString<UTF8>&& name,
                           SharingPtr<JSONValue>&& value) {
  if (size_ == kMostMembers) throw std::length_error("JSON object too large");
  const bool last = rank == size_;
  if (!IsSpilled()) {
    if (last && size_ < Capacity()) {
      ::new (static_cast<value_type*>(block_) + size_)
          value_type(std::move(name), std::move(value));
      ++size_;
      return;
    }
    if (size_ == 0) {
      // No member to keep in place: a first block of its own.
      void* const block = Room(4 * sizeof(value_type));
      Free(block_);
      block_ = block;
      capacity_ = 4 | (capacity_ & kInArena);
      ::new (block) value_type(std::move(name), std::move(value));
      ++size_;
      return;
    }
    // Spills: the members stay in the block they are in.
    Spill* const spill = ::new (Room(sizeof(Spill))) Spill();
    spill->blocks[0] = static_cast<value_type*>(block_);
    spill->firstCapacity = static_cast<std::uint32_t>(Capacity());
    block_ = spill;
    capacity_ = kSpilled | (capacity_ & kInArena);
  }
  Spill& spill = *static_cast<Spill*>(block_);
  const std::uint32_t position = size_;
  std::size_t block = 0;
  std::size_t offset = 0;
  spill.Locate(position, block, offset);
  if (spill.blocks[block] == nullptr) {
    spill.blocks[block] =
        static_cast<value_type*>(Room(Spill::BlockCapacity(block) * sizeof(value_type)));
  }
  if (spill.order != nullptr ? size_ == spill.orderCapacity : !last) {
    // The list of positions, made or grown; it holds every member's place.
    const std::size_t capacity = size_ < 4 ? 8 : std::size_t{size_} * 2;
    auto* const order = static_cast<std::uint32_t*>(Room(capacity * sizeof(std::uint32_t)));
    if (spill.order != nullptr) {
      std::memcpy(order, spill.order, size_ * sizeof(std::uint32_t));
    } else {
      for (std::uint32_t i = 0; i != size_; ++i) order[i] = i;
    }
    Free(spill.order);
    spill.order = order;
    spill.orderCapacity =
        static_cast<std::uint32_t>(capacity < kMostMembers ? capacity : kMostMembers);
  }
  ::new (spill.blocks[block] + offset) value_type(std::move(name), std::move(value));
  if (std::uint32_t* const order = spill.order) {
    std::memmove(order + rank + 1, order + rank, (size_ - rank) * sizeof(std::uint32_t));
    order[rank] = position;
  }
  ++size_;
}

void JSONMemberMap::ReserveExactly(std::size_t count) {
  if (count > kMostMembers) throw std::length_error("JSON object too large");
  if (count == 0 || block_ != nullptr) return;
  block_ = Room(count * sizeof(value_type));
  capacity_ = static_cast<std::uint32_t>(count) | (capacity_ & kInArena);
}

void JSONMemberMap::AppendInOrder(const UTextRange<UTF8>& name, SharingPtr<JSONValue>&& value) {
  if (!IsSpilled() && size_ < Capacity()) {
    ::new (static_cast<value_type*>(block_) + size_)
        value_type(std::piecewise_construct, std::forward_as_tuple(name),
                   std::forward_as_tuple(std::move(value)));
    ++size_;
    return;
  }
  Insert(size_, CopiedUString<UTF8>(name), std::move(value));
}

void JSONMemberMap::clear() noexcept {
  // The blocks stay, with the list of positions if there is one.
  for (std::uint32_t i = size_; i != 0; --i) MemberAt(i - 1).~value_type();
  size_ = 0;
}
