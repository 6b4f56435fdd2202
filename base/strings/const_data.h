// ConstData<N>: a fixed-capacity byte value returned and passed by value.
//
// Up to N bytes, always followed by two NUL bytes, so the text is also a C
// string. Character-set names use N = 48, numeral texts 8, 10, 20 and 21.
// Nothing is allocated: the value is copied as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

#include "base/strings/debuggable_exception.h"
#include "base/strings/text_encodings.h"
#include "base/strings/utext_range.h"

// More bytes were assigned to a ConstData<N> than its capacity N.
class ConstDataCapacityExceeded : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("ConstDataCapacityExceeded")
};

template <std::size_t N>
class ConstData {
 public:
  static constexpr std::size_t kCapacity = N;

  // The empty text.
  constexpr ConstData() noexcept = default;

  // A copy of the bytes [begin, end); see Assign.
  ConstData(const std::uint8_t* begin, const std::uint8_t* end) { Assign(begin, end); }

  // A copy of the text's bytes; see Assign.
  explicit ConstData(const UTextRange<UTF8>& text) { Assign(text); }

  // Stores a copy of the bytes [begin, end) followed by two NUL bytes; a
  // reversed or empty range stores the empty text. More than N bytes throws
  // ConstDataCapacityExceeded and keeps the value as it was. The bytes may lie
  // in this value itself.
  void Assign(const std::uint8_t* begin, const std::uint8_t* end) {
    std::size_t count =
        begin != nullptr && std::less<const std::uint8_t*>()(begin, end) ? static_cast<std::size_t>(end - begin) : 0;
    if (count > N) throw ConstDataCapacityExceeded();
    if (count != 0) std::memmove(bytes_, begin, count);
    bytes_[count] = 0;
    bytes_[count + 1] = 0;
    length_ = static_cast<std::uint32_t>(count);
  }

  void Assign(const UTextRange<UTF8>& text) {
    Assign(reinterpret_cast<const std::uint8_t*>(text.begin()),
           reinterpret_cast<const std::uint8_t*>(text.end()));
  }

  // The stored bytes as text.
  UTextRange<UTF8> Text() const noexcept {
    const char* begin = reinterpret_cast<const char*>(bytes_);
    return UTextRange<UTF8>(begin, begin + length_);
  }

  std::uint32_t Length() const noexcept { return length_; }
  bool IsEmpty() const noexcept { return length_ == 0; }
  const std::uint8_t* begin() const noexcept { return bytes_; }
  const std::uint8_t* end() const noexcept { return bytes_ + length_; }
  // The text as a NUL-terminated C string.
  const char* CString() const noexcept { return reinterpret_cast<const char*>(bytes_); }

  // Same length and the same bytes.
  friend bool operator==(const ConstData& a, const ConstData& b) noexcept {
    return a.length_ == b.length_ && std::memcmp(a.bytes_, b.bytes_, a.length_) == 0;
  }

 private:
  std::uint32_t length_ = 0;
  // N bytes of data, then room for the two NUL bytes after the longest text.
  std::uint8_t bytes_[N + 2] = {};
};
