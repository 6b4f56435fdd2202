/*
 * Keeps the elements in one block that doubles when full and is replaced by moving them across.
 * The arena mark shares a word with the capacity, so each new capacity has to carry it over.
 */
#include "base/json/json_element_list.h"

#include <new>
#include <stdexcept>
#include <utility>

#include "base/json/json_container_room.h"

JSONElementList::~JSONElementList() {
  clear();
  FreeJSONContainerRoom((capacity_ & kInArena) != 0, elements_);
}

void JSONElementList::push_back(value_type&& value) {
  if (size_ == Capacity()) {
    if (size_ == kMostElements) throw std::length_error("JSON array too large");
    // Full blocks go 4, 8, 16 and so on; at 2^30 elements doubling would reach the mark bit, so
    // the next line caps it.
    const std::size_t wanted = size_ < 4 ? 4 : std::size_t{size_} * 2;
    Reallocate(wanted < kMostElements ? wanted : kMostElements);
  }
  ::new (elements_ + size_) value_type(std::move(value));
  ++size_;
}

void JSONElementList::ReserveExactly(std::size_t count) {
  if (count > kMostElements) throw std::length_error("JSON array too large");
  // A list that already has a block keeps it, even if smaller than count.
  if (count == 0 || elements_ != nullptr) return;
  Reallocate(count);
}

void JSONElementList::Reallocate(std::size_t capacity) {
  const bool inArena = (capacity_ & kInArena) != 0;
  auto* const elements =
      static_cast<value_type*>(JSONContainerRoom(this, inArena, capacity * sizeof(value_type)));
  // Moving a value does not throw.
  for (std::uint32_t i = 0; i != size_; ++i) {
    ::new (elements + i) value_type(std::move(elements_[i]));
    elements_[i].~value_type();
  }
  FreeJSONContainerRoom(inArena, elements_);
  elements_ = elements;
  capacity_ = static_cast<std::uint32_t>(capacity) | (capacity_ & kInArena);
}

void JSONElementList::clear() noexcept {
  for (std::uint32_t i = size_; i != 0; --i) elements_[i - 1].~value_type();
  size_ = 0;
}
