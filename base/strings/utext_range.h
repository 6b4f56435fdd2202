// UTextRange: a non-owning view of text units, [begin, end).
//
// A range owns nothing; it is valid while the units it points at live and are
// not moved. A range whose begin is not below its end reads as empty: such a
// range is stored as (begin, begin), so every operation and every loop over
// begin()..end() sees it as empty.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/strings/text_encodings.h"

template <class Encoding>
class UTextRange {
 public:
  using Unit = typename Encoding::Unit;

  constexpr UTextRange() noexcept = default;

  // The units [begin, end); a reversed pair gives an empty range at begin.
  constexpr UTextRange(const Unit* begin, const Unit* end) noexcept
      : begin_(begin), end_(std::less<const Unit*>()(end, begin) ? begin : end) {}

  // A NUL-terminated text: (p, p + strlen(p)); a null pointer gives (p, p).
  // A template, so that a string literal prefers the array form below.
  template <class Pointer>
    requires(std::is_convertible_v<Pointer, const Unit*> &&
             !std::is_array_v<std::remove_reference_t<Pointer>>)
  constexpr UTextRange(Pointer text) noexcept
      : begin_(text), end_(text) {
    if (begin_ != nullptr) end_ = begin_ + std::char_traits<Unit>::length(begin_);
  }

  // A string literal: its N - 1 units, without the terminator.
  template <std::size_t N>
  constexpr UTextRange(const Unit (&literal)[N]) noexcept
      : begin_(literal), end_(literal + (N > 0 ? N - 1 : 0)) {}

  // A writable buffer is not a literal: its text ends at the first NUL (and
  // never runs past the buffer), whatever the rest of the buffer holds.
  template <std::size_t N>
  constexpr UTextRange(Unit (&buffer)[N]) noexcept : begin_(buffer), end_(buffer) {
    while (end_ != buffer + N && *end_ != Unit()) ++end_;
  }

  // The units of a standard string or string view.
  constexpr explicit UTextRange(std::basic_string_view<Unit> text) noexcept
      : begin_(text.data()), end_(text.data() + text.size()) {}

  constexpr const Unit* begin() const noexcept { return begin_; }
  constexpr const Unit* end() const noexcept { return end_; }
  constexpr std::size_t Length() const noexcept {
    return static_cast<std::size_t>(end_ - begin_);
  }
  constexpr bool IsEmpty() const noexcept { return begin_ == end_; }
  constexpr Unit operator[](std::size_t index) const noexcept { return begin_[index]; }

  // True when the unit occurs in the range.
  constexpr bool Contains(Unit unit) const noexcept {
    for (const Unit* p = begin_; p != end_; ++p) {
      if (*p == unit) return true;
    }
    return false;
  }

  // True when the range begins with the prefix; an empty prefix gives true.
  constexpr bool StartsWith(const UTextRange& prefix) const noexcept {
    if (prefix.Length() > Length()) return false;
    return std::char_traits<Unit>::compare(begin_, prefix.begin_, prefix.Length()) == 0;
  }

  // Same length and the same units.
  friend constexpr bool operator==(const UTextRange& a, const UTextRange& b) noexcept {
    return a.Length() == b.Length() &&
           std::char_traits<Unit>::compare(a.begin_, b.begin_, a.Length()) == 0;
  }

  // Lexicographic order of the units read as unsigned values; a proper prefix
  // is less than the longer text.
  friend constexpr bool operator<(const UTextRange& a, const UTextRange& b) noexcept {
    using Unsigned = std::make_unsigned_t<Unit>;
    std::size_t common = a.Length() < b.Length() ? a.Length() : b.Length();
    for (std::size_t i = 0; i != common; ++i) {
      Unsigned x = static_cast<Unsigned>(a.begin_[i]);
      Unsigned y = static_cast<Unsigned>(b.begin_[i]);
      if (x != y) return x < y;
    }
    return a.Length() < b.Length();
  }

 protected:
  const Unit* begin_ = nullptr;
  const Unit* end_ = nullptr;
};
