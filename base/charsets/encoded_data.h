// Bytes labelled with the name of the character set they are in: a view
// (EncodedTextRange) and an owning value (EncodedData).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "base/strings/const_data.h"
#include "base/strings/debuggable_exception.h"

// A text labelled with a UTF-8 converter's name other than the IANA name
// "UTF-8" held a byte of 0x80 or above: such a label may carry only US-ASCII.
class NamedNotIANAUTF8Encoding : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("NamedNotIANAUTF8Encoding")
};

// A view: the bytes belong to someone else. Empty when begin >= end.
struct EncodedTextRange {
  ConstData<48> charset;
  const std::uint8_t* begin = nullptr;
  const std::uint8_t* end = nullptr;

  std::size_t Length() const noexcept {
    return begin != nullptr && std::less<const std::uint8_t*>()(begin, end) ? static_cast<std::size_t>(end - begin) : 0;
  }
  bool IsEmpty() const noexcept { return Length() == 0; }
};

// Labelled bytes owned by the value. Up to 64 bytes stay inside the object;
// more go to a heap block of exactly their length.
class EncodedData {
 public:
  static constexpr std::size_t kInlineCapacity = 64;

  // No bytes, no label.
  EncodedData() noexcept;
  // Copies of the name and of the bytes [begin, end) (reversed: none).
  EncodedData(const ConstData<48>& charset, const std::uint8_t* begin, const std::uint8_t* end);
  // Takes the other's heap block (or copies its inline bytes) and its label;
  // the other is left without bytes, on its inline buffer.
  EncodedData(EncodedData&& other) noexcept;
  // Releases this value's heap block, then as the move constructor.
  EncodedData& operator=(EncodedData&& other) noexcept;
  EncodedData(const EncodedData&) = delete;
  EncodedData& operator=(const EncodedData&) = delete;
  ~EncodedData();

  const ConstData<48>& Charset() const noexcept { return charset_; }
  const std::uint8_t* begin() const noexcept { return begin_; }
  const std::uint8_t* end() const noexcept { return end_; }
  std::size_t Length() const noexcept { return static_cast<std::size_t>(end_ - begin_); }
  bool IsEmpty() const noexcept { return begin_ == end_; }
  // Bytes the buffer can hold; 64 while the inline buffer is in use.
  std::size_t Capacity() const noexcept { return capacity_; }
  bool IsInline() const noexcept { return begin_ == inline_; }
  // The bytes under their label, as a view.
  EncodedTextRange Range() const noexcept { return EncodedTextRange{charset_, begin_, end_}; }

  // Releases the bytes and keeps the label.
  void ClearBytes() noexcept;

 private:
  void TakeFrom(EncodedData& other) noexcept;

  std::uint8_t* begin_;
  std::uint8_t* end_;
  std::size_t capacity_;
  ConstData<48> charset_;
  std::uint8_t inline_[kInlineCapacity];
};
