// FixedValueBuffer: an inline buffer of N bytes that a BufferFiller fills
// with a header or parameter value; bytes beyond N are dropped, so an
// over-long value is cut, never an error. Copies copy the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/pipeline/buffer_filler.h"

template <std::size_t N>
class FixedValueBuffer {
 public:
  FixedValueBuffer() noexcept : fill_(bytes_, bytes_ + N) {}
  FixedValueBuffer(const FixedValueBuffer& other) noexcept : FixedValueBuffer() { *this = other; }
  FixedValueBuffer& operator=(const FixedValueBuffer& other) noexcept {
    std::size_t length = other.Text().size();
    for (std::size_t i = 0; i != length; ++i) bytes_[i] = other.bytes_[i];
    fill_.position = bytes_ + length;
    return *this;
  }

  void Clear() noexcept { fill_.position = bytes_; }
  FillableBuffer& Fillable() noexcept { return fill_; }
  std::string_view Text() const noexcept {
    return {reinterpret_cast<const char*>(bytes_),
            static_cast<std::size_t>(fill_.position - bytes_)};
  }
  bool IsEmpty() const noexcept { return fill_.position == bytes_; }

  static constexpr std::size_t kSize = N;

 private:
  std::uint8_t bytes_[N] = {};
  FillableBuffer fill_;
};
