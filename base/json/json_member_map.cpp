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
//
// The name order, once a member was added out of it, is the list of the
// members' positions by rank, cut into chunks: each chunk holds the
// positions of consecutive ranks, in room of its own whose first word is its
// capacity. starts[k] is the rank of the first member of chunk k, so that
// chunk k holds starts[k + 1] - starts[k] positions (the last one up to the
// size). An insert moves the positions of one chunk and counts up the starts
// of the chunks after it; a full chunk grows while it is below
// ChunkTarget(), else it is cut in two. Chunks hold a few times the square
// root of the member count (the first chunk, made of a map of any size, is
// cut to that on its first insert), so both costs stay near that root. No
// chunk is ever empty but for the moment of an insert.
//
// A rank where one chunk ends and the next starts belongs to either. It goes
// to the one that holds the member added last, beside it, so that a run of
// names into one gap, in or against name order, stays in one chunk; else to
// one that holds less than the target. When the chunk it goes to holds the
// target, a small chunk starts there, which grows like any other. So such a
// run fills chunks to the target one after another, and every chunk holds
// at least half its capacity but those just started, which are few: one
// starts only beside a chunk that holds the target.
struct JSONMemberMap::Spill {
  struct Order;
  static constexpr std::size_t kBlocks = 30;  // enough for kMostMembers
  value_type* blocks[kBlocks] = {};
  std::uint32_t firstCapacity = 0;
  // The name order, made when a member is first added out of it; while
  // there is none (or it holds no chunk yet), every member was added in
  // name order, so that ranks and positions agree.
  Order* order = nullptr;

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

  // The name order, or null while ranks and positions agree.
  Order* Ordered() const noexcept;
  // The first name order of a map of `size` members added in name order so
  // far, made before a member goes out of it.
  void MakeOrder(const JSONMemberMap& map, std::size_t size);
  // Ends the name order; ranks and positions agree again (for an empty map).
  void DropOrder(const JSONMemberMap& map) noexcept;
};

struct JSONMemberMap::Spill::Order {
  static constexpr std::size_t kLeastChunk = 512;
  // The capacity of a chunk made for a few positions; it grows from there.
  static constexpr std::size_t kSmallChunk = 8;
  std::uint32_t chunkCount = 0;
  // The index of the chunks: their room and their starts. One chunk's index
  // lies here; more take room of their own (chunks, then starts).
  std::uint32_t indexCapacity = 1;
  std::uint32_t** chunks = &firstChunk;
  std::uint32_t* starts = &firstStart;
  std::uint32_t* firstChunk = nullptr;
  std::uint32_t firstStart = 0;

  Order() noexcept = default;
  Order(const Order&) = delete;
  Order& operator=(const Order&) = delete;

  // The capacity a full chunk grows to before it is cut: four to eight
  // times the square root of `size` members (the starts counted up on an insert
  // cost more per chunk than the positions moved), and at least
  // kLeastChunk.
  static std::size_t ChunkTarget(std::size_t size) noexcept {
    const std::size_t root = std::size_t{4} << ((std::bit_width(size) + 1) / 2);
    return root > kLeastChunk ? root : kLeastChunk;
  }
  static std::size_t ChunkCapacity(const std::uint32_t* chunk) noexcept { return chunk[0]; }
  // The capacity of a chunk made for `count` positions: a power of two, at
  // least kSmallChunk.
  static std::size_t FittingCapacity(std::size_t count) noexcept {
    return count < kSmallChunk ? kSmallChunk : std::bit_ceil(count);
  }
  // The positions chunk k holds, in a map of `size` members.
  std::size_t ChunkSize(std::size_t k, std::size_t size) const noexcept {
    return (k + 1 < chunkCount ? starts[k + 1] : size) - starts[k];
  }
  // The last chunk that starts at or before `rank`.
  std::size_t ChunkHolding(std::size_t rank) const noexcept {
    std::size_t low = 1;
    std::size_t high = chunkCount;
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (starts[middle] <= rank) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return low - 1;
  }
  std::uint32_t Position(std::size_t rank) const noexcept {
    const std::size_t k = ChunkHolding(rank);
    return chunks[k][1 + rank - starts[k]];
  }

  static std::uint32_t* MakeChunk(const JSONMemberMap& map, std::size_t capacity) {
    auto* const chunk =
        static_cast<std::uint32_t*>(map.Room((capacity + 1) * sizeof(std::uint32_t)));
    chunk[0] = static_cast<std::uint32_t>(capacity);
    return chunk;
  }

  // Room in the chunks for a new member of this rank in a map of `size`
  // members: the chunk it goes to and its place there. The order stays the
  // same.
  void MakeRoom(const JSONMemberMap& map, std::size_t size, std::size_t rank, std::size_t& k,
                std::size_t& at);
  // Room for one more chunk in the index.
  void GrowIndex(const JSONMemberMap& map);
  // Puts `chunk`, empty or holding positions from rank `start` on, into the
  // index as chunk k.
  void PlaceChunk(std::size_t k, std::uint32_t* chunk, std::size_t start) noexcept;
  // Gives back the chunks and the index.
  void FreeChunks(const JSONMemberMap& map) noexcept;
};

JSONMemberMap::Spill::Order* JSONMemberMap::Spill::Ordered() const noexcept {
  return order != nullptr && order->chunkCount != 0 ? order : nullptr;
}

void JSONMemberMap::Spill::MakeOrder(const JSONMemberMap& map, std::size_t size) {
  // The record first, then one chunk of every position, which MakeRoom cuts
  // to size: a failure between them leaves an order of no chunk, as before.
  if (order == nullptr) order = ::new (map.Room(sizeof(Order))) Order();
  const std::size_t capacity = Order::FittingCapacity(size + 1);
  std::uint32_t* const chunk = Order::MakeChunk(map, capacity);
  for (std::size_t i = 0; i != size; ++i) chunk[1 + i] = static_cast<std::uint32_t>(i);
  order->PlaceChunk(0, chunk, 0);
}

void JSONMemberMap::Spill::DropOrder(const JSONMemberMap& map) noexcept {
  if (order == nullptr) return;
  order->FreeChunks(map);
  order->~Order();
  map.Free(order);
  order = nullptr;
}

void JSONMemberMap::Spill::Order::MakeRoom(const JSONMemberMap& map, std::size_t size,
                                           std::size_t rank, std::size_t& k, std::size_t& at) {
  // Room is made before anything changes, and each step leaves a whole
  // order behind it, so that a failure to get room leaves the order as it
  // was or cut differently, never wrong.
  const std::size_t target = ChunkTarget(size + 1);
  k = ChunkHolding(rank);
  std::size_t count = ChunkSize(k, size);
  if (ChunkCapacity(chunks[k]) > target) {
    // The first chunk, made of a map of any size: its tail goes to full
    // chunks of the target capacity, one after another from the back (the
    // last one sized to what it holds), and its head to a chunk of the
    // target capacity, so that the room of the whole first order does not
    // stay.
    while (count > target) {
      if (chunkCount == indexCapacity) GrowIndex(map);
      const std::size_t moved = count % target != 0 ? count % target : target;
      std::uint32_t* const cut = MakeChunk(map, FittingCapacity(moved));
      count -= moved;
      std::memcpy(cut + 1, chunks[k] + 1 + count, moved * sizeof(std::uint32_t));
      PlaceChunk(k + 1, cut, starts[k] + count);
    }
    std::uint32_t* const head = MakeChunk(map, target);
    std::memcpy(head + 1, chunks[k] + 1, count * sizeof(std::uint32_t));
    map.Free(chunks[k]);
    chunks[k] = head;
    k = ChunkHolding(rank);
    count = ChunkSize(k, size);
  }
  at = rank - starts[k];
  if (at == 0 && k != 0) {
    // The end of chunk k - 1 as well. Next to the member added last, when
    // that lies at the end of chunk k - 1 or first in chunk k, the position
    // goes to that chunk, or to a new one beside it when it holds the
    // target, so that a run of names into one place, in or against name
    // order, fills chunks of its own. Else it goes to chunk k - 1 when that
    // holds less than the target.
    const std::size_t before = ChunkSize(k - 1, size);
    const std::uint32_t last = static_cast<std::uint32_t>(size - 1);
    const bool forward = chunks[k - 1][before] == last;
    const bool backward = chunks[k][1] == last;
    if (forward || (!backward && (before < target || count >= target))) {
      --k;
      at = count = before;
    }
  }
  const std::size_t capacity = ChunkCapacity(chunks[k]);
  if (count < capacity) return;
  if (capacity < target) {
    std::uint32_t* const grown = MakeChunk(map, capacity * 2 < target ? capacity * 2 : target);
    std::memcpy(grown + 1, chunks[k] + 1, count * sizeof(std::uint32_t));
    map.Free(chunks[k]);
    chunks[k] = grown;
    return;
  }
  if (chunkCount == indexCapacity) GrowIndex(map);
  if (at == 0 || at == count) {
    // At an end of the order, or between two chunks that hold the target:
    // a small chunk of its own, which the names that follow into the same
    // place fill (they go to the neighbour with room, as above).
    std::uint32_t* const started = MakeChunk(map, kSmallChunk);
    if (at == 0) {
      PlaceChunk(k, started, starts[k]);
    } else {
      PlaceChunk(k + 1, started, starts[k] + count);
      ++k;
      at = 0;
    }
    return;
  }
  // Cut in two, each half keeping half of the positions.
  std::uint32_t* const cut = MakeChunk(map, target);
  const std::size_t half = count / 2;
  std::memcpy(cut + 1, chunks[k] + 1 + half, (count - half) * sizeof(std::uint32_t));
  PlaceChunk(k + 1, cut, starts[k] + half);
  if (at >= half) {
    ++k;
    at -= half;
  }
}

void JSONMemberMap::Spill::Order::GrowIndex(const JSONMemberMap& map) {
  const std::size_t capacity = std::size_t{indexCapacity} * 2;
  void* const room = map.Room(capacity * (sizeof(std::uint32_t*) + sizeof(std::uint32_t)));
  auto* const grownChunks = static_cast<std::uint32_t**>(room);
  auto* const grownStarts = reinterpret_cast<std::uint32_t*>(grownChunks + capacity);
  std::memcpy(grownChunks, chunks, chunkCount * sizeof(std::uint32_t*));
  std::memcpy(grownStarts, starts, chunkCount * sizeof(std::uint32_t));
  if (chunks != &firstChunk) map.Free(chunks);
  chunks = grownChunks;
  starts = grownStarts;
  indexCapacity = static_cast<std::uint32_t>(capacity);
}

void JSONMemberMap::Spill::Order::PlaceChunk(std::size_t k, std::uint32_t* chunk,
                                             std::size_t start) noexcept {
  std::memmove(chunks + k + 1, chunks + k, (chunkCount - k) * sizeof(std::uint32_t*));
  std::memmove(starts + k + 1, starts + k, (chunkCount - k) * sizeof(std::uint32_t));
  chunks[k] = chunk;
  starts[k] = static_cast<std::uint32_t>(start);
  ++chunkCount;
}

void JSONMemberMap::Spill::Order::FreeChunks(const JSONMemberMap& map) noexcept {
  for (std::size_t k = 0; k != chunkCount; ++k) map.Free(chunks[k]);
  if (chunks != &firstChunk) map.Free(chunks);
  chunkCount = 0;
  indexCapacity = 1;
  chunks = &firstChunk;
  starts = &firstStart;
}

JSONMemberMap::~JSONMemberMap() {
  clear();
  if (!IsSpilled()) {
    Free(block_);
    return;
  }
  auto* const spill = static_cast<Spill*>(block_);
  for (value_type* block : spill->blocks) Free(block);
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
  const Spill::Order* const order = static_cast<const Spill*>(block_)->Ordered();
  return order != nullptr ? order->Position(rank) : static_cast<std::uint32_t>(rank);
}

std::size_t JSONMemberMap::RankOf(std::uint32_t position) const noexcept {
  if (position == kNoPosition) return size_;
  bool found = false;
  return LowerBound(Member(position).first, found);
}

std::size_t JSONMemberMap::LowerBound(const UTextRange<UTF8>& name, bool& found) const noexcept {
  found = false;
  if (IsSpilled() && static_cast<const Spill*>(block_)->Ordered() != nullptr) {
    return ChunkedLowerBound(name, found);
  }
  std::size_t low = 0;
  std::size_t high = size_;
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

std::size_t JSONMemberMap::ChunkedLowerBound(const UTextRange<UTF8>& name,
                                             bool& found) const noexcept {
  const Spill::Order& chunked = *static_cast<const Spill*>(block_)->order;
  // The first chunk whose first name is not before `name`...
  std::size_t low = 0;
  std::size_t high = chunked.chunkCount;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const int order = Compare(SpilledMember(chunked.chunks[middle][1]).first, name);
    if (order < 0) {
      low = middle + 1;
    } else {
      if (order == 0) found = true;
      high = middle;
    }
  }
  if (found || low == 0) return chunked.starts[low];
  // ...and the place in the chunk before it, whose first name is before.
  const std::size_t k = low - 1;
  const std::uint32_t* const chunk = chunked.chunks[k];
  low = 1;
  high = chunked.ChunkSize(k, size_);
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const int order = Compare(SpilledMember(chunk[1 + middle]).first, name);
    if (order < 0) {
      low = middle + 1;
    } else {
      if (order == 0) found = true;
      high = middle;
    }
  }
  return chunked.starts[k] + low;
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
  // The order's room is made before the member is placed, so that a
  // failure leaves the map as it was.
  if (!last && spill.Ordered() == nullptr) spill.MakeOrder(*this, size_);
  Spill::Order* const order = spill.Ordered();
  std::size_t k = 0;
  std::size_t at = 0;
  if (order != nullptr) order->MakeRoom(*this, size_, rank, k, at);
  ::new (spill.blocks[block] + offset) value_type(std::move(name), std::move(value));
  if (order != nullptr) {
    std::uint32_t* const chunk = order->chunks[k];
    const std::size_t count = order->ChunkSize(k, size_);
    std::memmove(chunk + 2 + at, chunk + 1 + at, (count - at) * sizeof(std::uint32_t));
    chunk[1 + at] = position;
    // Read once, so that the loop needs no reload (the starts could be the
    // count as far as the compiler knows).
    std::uint32_t* const starts = order->starts;
    const std::size_t chunkCount = order->chunkCount;
    for (std::size_t j = k + 1; j < chunkCount; ++j) ++starts[j];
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
  if (!IsSpilled()) {
    auto* const members = static_cast<value_type*>(block_);
    for (std::uint32_t i = size_; i != 0; --i) members[i - 1].~value_type();
    size_ = 0;
    return;
  }
  // The blocks stay; the name order goes, as the positions start again
  // from the first.
  for (std::uint32_t i = size_; i != 0; --i) MemberAt(i - 1).~value_type();
  size_ = 0;
  static_cast<Spill*>(block_)->DropOrder(*this);
}
