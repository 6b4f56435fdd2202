// ByteSet: a set of byte values, 256 bits in eight 32-bit words.
//
// Byte b is a member when bit (b mod 32) of word (b div 32) is set. The sets
// are literal types, so the character classes are constants built at compile
// time and never depend on the order in which start-up code runs.
#pragma once

#include <cstddef>
#include <cstdint>

class ByteSet {
 public:
  // Selects the constructor that makes a set of all 256 byte values.
  struct AllTag {
    explicit AllTag() = default;
  };
  static constexpr AllTag all{};

  // The empty set.
  constexpr ByteSet() noexcept = default;

  // All 256 members.
  constexpr explicit ByteSet(AllTag) noexcept {
    for (std::uint32_t& word : words_) word = 0xFFFFFFFFu;
  }

  // The bytes of a NUL-terminated text (the NUL is not a member).
  constexpr explicit ByteSet(const char* members) noexcept { Add(members); }

  constexpr bool Contains(std::uint8_t byte) const noexcept {
    return (words_[byte >> 5] >> (byte & 31u)) & 1u;
  }
  constexpr bool Contains(char byte) const noexcept {
    return Contains(static_cast<std::uint8_t>(byte));
  }

  constexpr ByteSet& Add(std::uint8_t byte) noexcept {
    words_[byte >> 5] |= std::uint32_t{1} << (byte & 31u);
    return *this;
  }
  constexpr ByteSet& Add(char byte) noexcept { return Add(static_cast<std::uint8_t>(byte)); }

  // Adds every byte of a NUL-terminated text.
  constexpr ByteSet& Add(const char* members) noexcept {
    for (; *members != '\0'; ++members) Add(*members);
    return *this;
  }

  // Adds the bytes first..last, both included.
  constexpr ByteSet& AddRange(std::uint8_t first, std::uint8_t last) noexcept {
    for (unsigned byte = first; byte <= last; ++byte) Add(static_cast<std::uint8_t>(byte));
    return *this;
  }
  constexpr ByteSet& AddRange(char first, char last) noexcept {
    return AddRange(static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(last));
  }

  // Adds every member of another set.
  constexpr ByteSet& Add(const ByteSet& other) noexcept {
    for (std::size_t i = 0; i != kWords; ++i) words_[i] |= other.words_[i];
    return *this;
  }

  constexpr ByteSet& Remove(std::uint8_t byte) noexcept {
    words_[byte >> 5] &= ~(std::uint32_t{1} << (byte & 31u));
    return *this;
  }
  constexpr ByteSet& Remove(char byte) noexcept { return Remove(static_cast<std::uint8_t>(byte)); }

  // Removes every byte of a NUL-terminated text.
  constexpr ByteSet& Remove(const char* members) noexcept {
    for (; *members != '\0'; ++members) Remove(*members);
    return *this;
  }

  static constexpr std::size_t kWords = 8;
  // Word i holds the members 32 i .. 32 i + 31, the lowest in bit 0.
  constexpr std::uint32_t Word(std::size_t i) const noexcept { return words_[i]; }

  friend constexpr bool operator==(const ByteSet&, const ByteSet&) noexcept = default;

 private:
  std::uint32_t words_[kWords] = {};
};
