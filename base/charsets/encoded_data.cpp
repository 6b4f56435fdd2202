/*
 * Keeps labelled bytes either in the object's own buffer or in a heap block, and moves them
 * between objects. Whether begin_ equals inline_ is the sole record of which storage is in use, so
 * the pointers and the capacity must change together. Both the destructor and move assignment
 * release storage through ClearBytes.
 */
#include "base/charsets/encoded_data.h"

#include <cstring>
#include <functional>

EncodedData::EncodedData() noexcept
    : begin_(inline_), end_(inline_), capacity_(kInlineCapacity) {}

EncodedData::EncodedData(const ConstData<48>& charset, const std::uint8_t* begin,
                         const std::uint8_t* end)
    : EncodedData() {
  charset_ = charset;
  std::size_t count =
      begin != nullptr && std::less<const std::uint8_t*>()(begin, end) ? static_cast<std::size_t>(end - begin) : 0;
  if (count > kInlineCapacity) {
    begin_ = new std::uint8_t[count];
    capacity_ = count;
  }
  if (count != 0) std::memcpy(begin_, begin, count);
  end_ = begin_ + count;
}

EncodedData::EncodedData(EncodedData&& other) noexcept : EncodedData() { TakeFrom(other); }

EncodedData& EncodedData::operator=(EncodedData&& other) noexcept {
  if (this != &other) {
    ClearBytes();
    TakeFrom(other);
  }
  return *this;
}

EncodedData::~EncodedData() { ClearBytes(); }

void EncodedData::ClearBytes() noexcept {
  if (!IsInline()) delete[] begin_;
  begin_ = end_ = inline_;
  capacity_ = kInlineCapacity;
}

// This value holds no heap block when this is called.
void EncodedData::TakeFrom(EncodedData& other) noexcept {
  charset_ = other.charset_;
  // Inline bytes have to be copied, since their address belongs to the other object; a heap block
  // just changes owner.
  if (other.IsInline()) {
    std::size_t count = other.Length();
    std::memcpy(inline_, other.inline_, count);
    begin_ = inline_;
    end_ = inline_ + count;
    capacity_ = kInlineCapacity;
  } else {
    begin_ = other.begin_;
    end_ = other.end_;
    capacity_ = other.capacity_;
  }
  // Without this the other's destructor would free the block that this value now owns.
  other.begin_ = other.end_ = other.inline_;
  other.capacity_ = kInlineCapacity;
}
