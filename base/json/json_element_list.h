// JSONElementList: the elements of a JSON array, in the order they were
// added, side by side in one block.
//
// A list that lies in room of a JSONArena (inside an array that
// JSONValueMaker placed there) cuts its blocks from that same arena, which
// it finds from its own address, so it stores no arena pointer: a read
// array's block holds exactly its elements. Blocks cut from an arena are
// never given back on their own: a block that a growing list leaves stays
// unused until the arena goes. Other lists use the heap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/json/json_abstract_value.h"
#include "base/sync/sharing_ptr.h"

class JSONElementList {
 public:
  using value_type = SharingPtr<JSONValue>;
  using size_type = std::size_t;
  using const_iterator = const value_type*;
  using iterator = const_iterator;

  // Marks a list that lies in room of a JSONArena.
  struct InArena {};

  JSONElementList() noexcept = default;
  explicit JSONElementList(InArena) noexcept : capacity_(kInArena) {}
  JSONElementList(const JSONElementList&) = delete;
  JSONElementList& operator=(const JSONElementList&) = delete;
  ~JSONElementList();

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const value_type& operator[](std::size_t index) const noexcept { return elements_[index]; }
  const_iterator begin() const noexcept { return elements_; }
  const_iterator end() const noexcept { return elements_ + size_; }

  // Appends; the block grows geometrically.
  void push_back(value_type&& value);
  // Room for `count` elements in all, in one block of exactly that size, for
  // a list that is still empty.
  void ReserveExactly(std::size_t count);
  // Ends every element; the list is empty afterwards (its block is kept).
  void clear() noexcept;

 private:
  // The release walk of a tree takes nested values out of the elements.
  friend class JSONTreeRelease;
  value_type* Storage() noexcept { return elements_; }

  static constexpr std::uint32_t kInArena = std::uint32_t{1} << 31;
  static constexpr std::uint32_t kMostElements = kInArena - 1;
  std::size_t Capacity() const noexcept { return capacity_ & kMostElements; }
  // Moves the elements into a block of `capacity`.
  void Reallocate(std::size_t capacity);

  value_type* elements_ = nullptr;
  std::uint32_t size_ = 0;
  // The number of elements the block holds; the top bit marks a list in
  // arena room.
  std::uint32_t capacity_ = 0;
};
