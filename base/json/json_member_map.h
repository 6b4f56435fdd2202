// JSONMemberMap: the members of a JSON object, each name once, kept in the
// byte order of the names.
//
// The members lie side by side in one block (no node per member): a read
// object's block is cut from its document's arena, holding exactly its
// members, which the reader puts in already sorted (AppendInOrder).
//
// A member, once placed, never moves until the map ends, so that an iterator
// or a pointer to a member's value stays good when members are added. A
// member added later whose name sorts after every other goes behind the last
// one while the block has room. When it has none, or when a new name sorts
// before another, the map spills: its first block stays where it is, new
// members go to further blocks of 4, 8, 16... members, and from the first
// out-of-order name on a list of positions in name order (32 bits per
// member) says where each member lies, so that an insert moves positions,
// never members. The list is cut into chunks of a few times the square root
// of the member count, with a small index of where each chunk starts in
// name order, so that an insert anywhere moves few positions. A spilled map's
// block pointer leads to a small record of its blocks and list instead of
// to the members.
//
// A map that lies in room of a JSONArena (inside an object that
// JSONValueMaker placed there) cuts its blocks from that same arena, which it
// finds from its own address, so it stores no arena pointer. Blocks cut from
// an arena are never given back on their own; they stay until the arena
// goes. Other maps use the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "base/json/json_abstract_value.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"
#include "base/sync/sharing_ptr.h"

class JSONArena;

class JSONMemberMap {
 public:
  using value_type = std::pair<CopiedUString<UTF8>, SharingPtr<JSONValue>>;
  using size_type = std::size_t;

  // Walks the members in name order. It holds its member, not its place in
  // the order: when members are added, it stays at its member and goes on
  // from there in the new order (an end iterator stays the end).
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = JSONMemberMap::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;

    const_iterator() noexcept = default;
    reference operator*() const noexcept { return map_->Member(position_); }
    pointer operator->() const noexcept { return &**this; }
    reference operator[](difference_type n) const noexcept { return *(*this + n); }
    const_iterator& operator++() noexcept { return MoveTo(Rank() + 1); }
    const_iterator operator++(int) noexcept {
      const const_iterator before = *this;
      return ++*this, before;
    }
    const_iterator& operator--() noexcept { return MoveTo(Rank() - 1); }
    const_iterator operator--(int) noexcept {
      const const_iterator before = *this;
      return --*this, before;
    }
    const_iterator& operator+=(difference_type n) noexcept {
      return MoveTo(Rank() + static_cast<std::size_t>(n));
    }
    const_iterator& operator-=(difference_type n) noexcept {
      return MoveTo(Rank() - static_cast<std::size_t>(n));
    }
    friend const_iterator operator+(const_iterator it, difference_type n) noexcept {
      return it += n;
    }
    friend const_iterator operator+(difference_type n, const_iterator it) noexcept {
      return it += n;
    }
    friend const_iterator operator-(const_iterator it, difference_type n) noexcept {
      return it -= n;
    }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) noexcept {
      return static_cast<difference_type>(a.Rank()) - static_cast<difference_type>(b.Rank());
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) noexcept {
      return a.Rank() == b.Rank();
    }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) noexcept {
      return a.Rank() <=> b.Rank();
    }

   private:
    friend class JSONMemberMap;
    const_iterator(const JSONMemberMap* map, std::size_t rank) noexcept : map_(map) {
      MoveTo(rank);
    }
    // The member's place in name order, found again from its name when
    // members were added since it was last known.
    std::size_t Rank() const noexcept {
      return map_ == nullptr || seen_ == map_->size_ ? rank_ : map_->RankOf(position_);
    }
    const_iterator& MoveTo(std::size_t rank) noexcept {
      rank_ = rank;
      if (map_ != nullptr) {
        seen_ = map_->size_;
        position_ = map_->PositionAt(rank);
      }
      return *this;
    }

    const JSONMemberMap* map_ = nullptr;
    std::size_t rank_ = 0;
    // Where the member lies (kNoPosition at the end), and the map's size
    // when rank_ was right.
    std::uint32_t position_ = 0;
    std::uint32_t seen_ = 0;
  };
  using iterator = const_iterator;

  // Marks a map that lies in room of a JSONArena.
  struct InArena {};

  JSONMemberMap() noexcept = default;
  explicit JSONMemberMap(InArena) noexcept : capacity_(kInArena) {}
  JSONMemberMap(const JSONMemberMap&) = delete;
  JSONMemberMap& operator=(const JSONMemberMap&) = delete;
  ~JSONMemberMap();

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const_iterator begin() const noexcept { return const_iterator(this, 0); }
  const_iterator end() const noexcept { return const_iterator(this, size_); }

  // The member with exactly this name, or end(). The member found stays
  // where it is until the map ends.
  const_iterator find(const UTextRange<UTF8>& name) const noexcept;

  // Adds the member, or gives the member of that name the new value (its
  // stored name stays; the old value's reference is released). No member
  // moves.
  void InsertOrAssign(CopiedUString<UTF8>&& name, SharingPtr<JSONValue>&& value);

  // Room for `count` members in all, in one block of exactly that size, for
  // a map that is still empty.
  void ReserveExactly(std::size_t count);
  // Adds a member whose name sorts after every name present, in room made
  // by ReserveExactly.
  void AppendInOrder(const UTextRange<UTF8>& name, SharingPtr<JSONValue>&& value);

  // Ends every member; the map is empty afterwards.
  void clear() noexcept;

  // Names in member order: unsigned bytes over the common length, then the
  // shorter first.
  static int Compare(const UTextRange<UTF8>& a, const UTextRange<UTF8>& b) noexcept;

 private:
  struct Spill;

  // The release walk of a tree takes nested values out of the members.
  friend class JSONTreeRelease;
  value_type& MemberAt(std::uint32_t position) noexcept {
    return const_cast<value_type&>(Member(position));
  }

  static constexpr std::uint32_t kNoPosition = ~std::uint32_t{0};
  static constexpr std::uint32_t kInArena = std::uint32_t{1} << 31;
  static constexpr std::uint32_t kSpilled = std::uint32_t{1} << 30;
  static constexpr std::uint32_t kMostMembers = kSpilled - 1;
  bool IsInArena() const noexcept { return (capacity_ & kInArena) != 0; }
  bool IsSpilled() const noexcept { return (capacity_ & kSpilled) != 0; }
  // The members the one block of a map not spilled holds.
  std::size_t Capacity() const noexcept { return capacity_ & kMostMembers; }

  // The member that lies at `position` (positions count the members in the
  // order they were placed).
  const value_type& Member(std::uint32_t position) const noexcept {
    return IsSpilled() ? SpilledMember(position) : static_cast<const value_type*>(block_)[position];
  }
  const value_type& SpilledMember(std::uint32_t position) const noexcept;
  // Where the member of this rank in name order lies; kNoPosition past the
  // last.
  std::uint32_t PositionAt(std::size_t rank) const noexcept {
    if (rank >= size_) return kNoPosition;
    return IsSpilled() ? SpilledPosition(rank) : static_cast<std::uint32_t>(rank);
  }
  std::uint32_t SpilledPosition(std::size_t rank) const noexcept;
  // The rank in name order of the member at `position`; size() for
  // kNoPosition.
  std::size_t RankOf(std::uint32_t position) const noexcept;
  // The position in name order of the first name not before `name`, and
  // whether it is `name` itself.
  std::size_t LowerBound(const UTextRange<UTF8>& name, bool& found) const noexcept;
  // The same for a map whose name order is in chunks: among the chunks'
  // first names, then in the one chunk where the name belongs.
  std::size_t ChunkedLowerBound(const UTextRange<UTF8>& name, bool& found) const noexcept;

  // Places a new member of this rank in name order.
  void Insert(std::size_t rank, CopiedUString<UTF8>&& name, SharingPtr<JSONValue>&& value);
  // Room of `bytes` from the arena or the heap, and its return.
  void* Room(std::size_t bytes) const;
  void Free(void* room) const noexcept;

  // The members (a map not spilled) or its Spill.
  void* block_ = nullptr;
  std::uint32_t size_ = 0;
  // The number of members the block holds (a map not spilled); the top bits
  // mark a map in arena room and a spilled map.
  std::uint32_t capacity_ = 0;
};
