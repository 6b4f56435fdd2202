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
// Blocks cut from an arena are never given back on their own: a block that a
// growing map leaves stays unused until the arena goes. Heap blocks (a map
// without arena) are freed as usual.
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

  // Empty; blocks come from the heap, or from the arena when one is given
  // (it must outlive the map).
  JSONMemberMap() noexcept = default;
  explicit JSONMemberMap(JSONArena* arena) noexcept : arena_(arena) {}
  JSONMemberMap(const JSONMemberMap&) = delete;
  JSONMemberMap& operator=(const JSONMemberMap&) = delete;
  ~JSONMemberMap();

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const_iterator begin() const noexcept { return const_iterator(members_, order_, 0); }
  const_iterator end() const noexcept { return const_iterator(members_, order_, size_); }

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
    return members_[order_ ? order_[rank] : rank];
  }
  // Makes room for one more member at the end of the block (and of the
  // order list, when there is one).
  void Grow();
  void* Room(std::size_t bytes);
  void Free(void* room, std::size_t bytes) noexcept;

  value_type* members_ = nullptr;
  // Where the members lie, in name order; null while that is their order in
  // the block.
  std::uint32_t* order_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
  JSONArena* arena_ = nullptr;
};
