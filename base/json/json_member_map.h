// JSONMemberMap: the members of a JSON object, each name once, kept in the
// byte order of the names.
//
// The members lie side by side in one block (no node per member): a read
// object's block is cut from its document's arena, holding exactly its
// members, which the reader puts in already sorted (AppendInOrder). A member
// added later whose name sorts after every other is appended; any other new
// member is appended as well, and from then on a list of positions in name
// order (32 bits per member) says where each member lies, so that an insert
// moves positions, never members. Iteration and lookup follow that list when
// there is one.
//
// A map that lies in room of a JSONArena (inside an object that
// JSONValueMaker placed there) cuts its blocks from that same arena, which it
// finds from its own address, so it stores no arena pointer; the list of
// positions, once there is one, lies behind the members in the same block.
// Blocks cut from an arena are never given back on their own: a block that
// a growing map leaves stays unused until the arena goes. Other maps use the
// heap.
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

  // Walks the members in name order.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = JSONMemberMap::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;

    const_iterator() noexcept = default;
    reference operator*() const noexcept { return members_[order_ ? order_[at_] : at_]; }
    pointer operator->() const noexcept { return &**this; }
    reference operator[](difference_type n) const noexcept { return *(*this + n); }
    const_iterator& operator++() noexcept { return ++at_, *this; }
    const_iterator operator++(int) noexcept { return Step(at_++); }
    const_iterator& operator--() noexcept { return --at_, *this; }
    const_iterator operator--(int) noexcept { return Step(at_--); }
    const_iterator& operator+=(difference_type n) noexcept { return at_ += n, *this; }
    const_iterator& operator-=(difference_type n) noexcept { return at_ -= n, *this; }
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
      return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) noexcept {
      return a.at_ == b.at_;
    }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) noexcept {
      return a.at_ <=> b.at_;
    }

   private:
    friend class JSONMemberMap;
    const_iterator(const value_type* members, const std::uint32_t* order, std::size_t at) noexcept
        : members_(members), order_(order), at_(at) {}
    const_iterator Step(std::size_t at) const noexcept {
      return const_iterator(members_, order_, at);
    }

    const value_type* members_ = nullptr;
    const std::uint32_t* order_ = nullptr;
    std::size_t at_ = 0;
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
  const_iterator begin() const noexcept { return const_iterator(members_, Order(), 0); }
  const_iterator end() const noexcept { return const_iterator(members_, Order(), size_); }

  // The member with exactly this name, or end().
  const_iterator find(const UTextRange<UTF8>& name) const noexcept;

  // Adds the member, or gives the member of that name the new value (its
  // stored name stays; the old value's reference is released).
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
  // The release walk of a tree takes nested values out of the members.
  friend class JSONTreeRelease;
  value_type* Storage() noexcept { return members_; }

  // The position in name order of the first name not before `name`, and
  // whether it is `name` itself.
  std::size_t LowerBound(const UTextRange<UTF8>& name, bool& found) const noexcept;
  const value_type& At(std::size_t rank) const noexcept {
    const std::uint32_t* const order = Order();
    return members_[order ? order[rank] : rank];
  }

  static constexpr std::uint32_t kInArena = std::uint32_t{1} << 31;
  static constexpr std::uint32_t kOrdered = std::uint32_t{1} << 30;
  static constexpr std::uint32_t kMostMembers = kOrdered - 1;
  std::size_t Capacity() const noexcept { return capacity_ & kMostMembers; }
  bool IsInArena() const noexcept { return (capacity_ & kInArena) != 0; }
  // Where the members lie, in name order; null while that is their order in
  // the block.
  std::uint32_t* Order() const noexcept {
    return (capacity_ & kOrdered) != 0 ? reinterpret_cast<std::uint32_t*>(members_ + Capacity())
                                       : nullptr;
  }
  // Moves the members into a block of `capacity`, with a list of positions
  // when `ordered`.
  void Reallocate(std::size_t capacity, bool ordered);
  static std::size_t BlockSize(std::size_t capacity, bool ordered) noexcept {
    return capacity * (sizeof(value_type) + (ordered ? sizeof(std::uint32_t) : 0));
  }

  value_type* members_ = nullptr;
  std::uint32_t size_ = 0;
  // The number of members the block holds; the top bits mark a map in arena
  // room and a block with a list of positions.
  std::uint32_t capacity_ = 0;
};
