// CopiedUString: the owning text string.
//
// The units [begin, end) are the text; no terminator is stored or counted.
// Texts of up to 64 units live in a buffer inside the object, longer ones in a
// heap buffer of their own (capacity above 64). Copies are deep and exact
// (capacity max(length, 64)); appends grow the capacity to
// max(2 x length, needed, 64); moves hand a heap buffer over and copy an
// inline one. The capacity is a 32-bit count (see ustring_capacity.h).
//
// A string is a UTextRange of its own units, so it can be passed wherever a
// range is taken (by value or const reference); the range is valid until the
// string changes. Never hand a string to a function that assigns to a
// non-const UTextRange&: that would overwrite the string's own pointers.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "base/strings/text_encodings.h"
#include "base/strings/ustring_capacity.h"
#include "base/strings/utext_range.h"

template <class Encoding>
class SharedUString;

// Throws std::out_of_range with the given text.
[[noreturn]] void ThrowUStringOutOfRange(const char* text);

template <class Encoding>
class CopiedUString : public UTextRange<Encoding> {
  using Range = UTextRange<Encoding>;

 public:
  using Unit = typename Encoding::Unit;
  // What Find answers when there is no occurrence; also "to the end" for the
  // counts of Erase and Substring.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // Empty, inline, capacity 64. The unit after the (empty) text is a NUL,
  // so a move, which copies that unit, never reads an unwritten one.
  CopiedUString() noexcept : Range(inline_, inline_) { inline_[0] = Unit(); }

  // A copy of the units [begin, end); a reversed pair gives an empty string.
  CopiedUString(const Unit* begin, const Unit* end) : CopiedUString(Range(begin, end)) {}

  // A copy of the range: inline up to 64 units, else a heap buffer of exactly
  // the length.
  CopiedUString(const Range& text) : CopiedUString(CapacityTag(), ExactUStringCapacity(text.Length())) {
    Traits::copy(Data(), text.begin(), text.Length());
    this->end_ = this->begin_ + text.Length();
  }

  // A copy of anything a range is made from: a string literal (its units
  // without the terminator), a NUL-terminated pointer, a writable buffer (up
  // to its first NUL).
  template <class Text>
    requires(std::is_constructible_v<Range, Text &&> &&
             !std::is_base_of_v<Range, std::remove_cvref_t<Text>>)
  CopiedUString(Text&& text) : CopiedUString(Range(std::forward<Text>(text))) {}

  // A copy of the other's text; its spare capacity is not copied.
  CopiedUString(const CopiedUString& other) : CopiedUString(other.Text()) {}

  CopiedUString(CopiedUString&& other) noexcept : CopiedUString() { *this = std::move(other); }

  // A copy is built first, then moved in.
  CopiedUString& operator=(const CopiedUString& other) {
    CopiedUString copy(other.Text());
    return *this = std::move(copy);
  }

  // Releases this string's buffer, then takes the other's heap buffer or
  // copies its inline text; the other is left empty and inline. Moving a
  // string onto itself does nothing.
  CopiedUString& operator=(CopiedUString&& other) noexcept {
    if (this == &other) return *this;
    Release();
    MakeInline();
    if (other.IsInline()) {
      CopyInlineText(other);
    } else {
      this->begin_ = other.begin_;
      this->end_ = other.end_;
      capacity_ = other.capacity_;
    }
    other.MakeInline();
    return *this;
  }

  ~CopiedUString() { Release(); }

  // --- Access ---------------------------------------------------------------
  Unit* Data() noexcept { return const_cast<Unit*>(this->begin_); }
  const Unit* Data() const noexcept { return this->begin_; }
  Unit* begin() noexcept { return Data(); }
  const Unit* begin() const noexcept { return this->begin_; }
  Unit* end() noexcept { return const_cast<Unit*>(this->end_); }
  const Unit* end() const noexcept { return this->end_; }
  Unit& operator[](std::size_t index) noexcept { return Data()[index]; }
  Unit operator[](std::size_t index) const noexcept { return this->begin_[index]; }
  std::size_t Capacity() const noexcept { return capacity_; }
  // True while the text lives in the buffer inside the object.
  bool IsInline() const noexcept { return this->begin_ == inline_; }
  // The units as a range (valid until the string changes).
  Range Text() const noexcept { return Range(this->begin_, this->end_); }

  // The range [start, start + length) clipped to the text; a start past the
  // end gives an empty range at the end.
  Range Substring(std::size_t start, std::size_t length = npos) const noexcept {
    std::size_t size = this->Length();
    if (start >= size) return Range(this->end_, this->end_);
    std::size_t count = length < size - start ? length : size - start;
    return Range(this->begin_ + start, this->begin_ + start + count);
  }

  // Index of the first `unit` at or after `start`, or npos.
  std::size_t Find(Unit unit, std::size_t start = 0) const noexcept {
    std::size_t size = this->Length();
    if (start >= size) return npos;
    const Unit* found = Traits::find(this->begin_ + start, size - start, unit);
    return found ? static_cast<std::size_t>(found - this->begin_) : npos;
  }

  // Index of the first occurrence of the needle (at most maxNeedleLength of
  // its units) at or after `start`, or npos when there is none or the start
  // or the needle would pass the end. An empty needle gives 0.
  std::size_t Find(const Range& needle, std::size_t start = 0,
                   std::size_t maxNeedleLength = npos) const noexcept {
    std::size_t n = needle.Length() < maxNeedleLength ? needle.Length() : maxNeedleLength;
    if (n == 0) return 0;
    std::size_t size = this->Length();
    if (start > size || n > size - start) return npos;
    for (std::size_t i = start; i <= size - n; ++i) {
      const Unit* found = Traits::find(this->begin_ + i, size - n - i + 1, needle[0]);
      if (found == nullptr) return npos;
      i = static_cast<std::size_t>(found - this->begin_);
      if (Traits::compare(found, needle.begin(), n) == 0) return i;
    }
    return npos;
  }

  // --- Assignment and release -------------------------------------------------
  // Replaces the text by a copy of the range; the copy is made first, so the
  // range may point into this very string.
  void Assign(const Range& text) {
    CopiedUString copy(text);
    *this = std::move(copy);
  }

  // Releases the heap buffer; empty, inline, capacity 64.
  void Clear() noexcept {
    Release();
    MakeInline();
  }

  // Sets the end to p, which must lie in [begin, begin + capacity]; else
  // throws std::out_of_range "SetEnd out of range". The units between the old
  // end and p are not touched.
  void SetEnd(const Unit* p) {
    std::less<const Unit*> less;
    if (less(p, this->begin_) || less(this->begin_ + capacity_, p)) {
      ThrowUStringOutOfRange("SetEnd out of range");
    }
    this->end_ = p;
  }

  // Releases the buffer and makes one of capacity max(hint, 64), raised to
  // `length` if still smaller; the length becomes `length`, with the units
  // not initialised. The hint is limited to the largest capacity.
  void Reset(std::size_t length, std::size_t capacityHint) {
    std::size_t hint = capacityHint < kMaxUStringCapacity ? capacityHint : kMaxUStringCapacity;
    CopiedUString fresh(CapacityTag(), ExactUStringCapacity(length > hint ? length : hint));
    fresh.end_ = fresh.begin_ + length;
    *this = std::move(fresh);
  }

  // --- Growing ----------------------------------------------------------------
  // Appends the units. When they do not fit, a buffer of capacity
  // max(2 x length, needed, 64) is made, the text and the source are copied
  // into it and only then is the old buffer released, so the source may point
  // into this very string.
  void Append(const Range& source) {
    std::size_t extra = source.Length();
    if (extra == 0) return;
    std::size_t size = this->Length();
    std::size_t needed = AddUStringLengths(size, extra);
    if (needed <= capacity_) {
      if (extra == 1) {
        Data()[size] = *source.begin();
      } else {
        Traits::move(Data() + size, source.begin(), extra);
      }
      this->end_ = this->begin_ + needed;
      return;
    }
    CopiedUString grown(CapacityTag(), GrownUStringCapacity(size, needed));
    Traits::copy(grown.Data(), this->begin_, size);
    Traits::copy(grown.Data() + size, source.begin(), extra);
    grown.end_ = grown.begin_ + needed;
    *this = std::move(grown);
  }

  CopiedUString& operator+=(const Range& source) {
    Append(source);
    return *this;
  }

  CopiedUString& operator+=(Unit unit) {
    if (this->Length() < capacity_) {
      *end() = unit;
      ++this->end_;
    } else {
      Append(Range(&unit, &unit + 1));
    }
    return *this;
  }

  // --- Erasing ----------------------------------------------------------------
  // Erases [first, last) and returns first. Nothing happens on an empty
  // string. Throws std::out_of_range "erase start pointer error" when first is
  // outside [begin, end], "erase end pointer error" when last is, and "erase
  // pointer overlap error" when last is before first.
  template <class First, class Last>
    requires(std::same_as<std::remove_const_t<First>, Unit> &&
             std::same_as<std::remove_const_t<Last>, Unit>)
  Unit* Erase(First* first, Last* last) {
    return ErasePointers(first, last);
  }

  // Erases `count` units from `offset` (npos, or a count past the end, erases
  // to the end) and returns a pointer to the offset. Nothing happens on an
  // empty string; offset = length erases nothing; offset > length throws
  // std::out_of_range "erase first range error".
  Unit* Erase(std::size_t offset, std::size_t count) {
    if (this->IsEmpty()) return Data();
    std::size_t size = this->Length();
    if (offset > size) ThrowUStringOutOfRange("erase first range error");
    const Unit* first = this->begin_ + offset;
    const Unit* last = count < size - offset ? first + count : this->end_;
    return ErasePointers(first, last);
  }

  // --- NUL-terminated copies (the terminator is never counted) ----------------
  // Replaces the text by a copy of the range followed by a NUL unit, capacity
  // max(n + 1, 64). With alreadyTerminated the range's last unit is its
  // terminator and is not counted. The copy is made before the old buffer
  // is released, so the range may point into this very string.
  void AssignNulTerminated(const Range& text, bool alreadyTerminated) {
    std::size_t size = text.Length();
    std::size_t n = alreadyTerminated && size != 0 ? size - 1 : size;
    CopiedUString copy(CapacityTag(), ExactUStringCapacity(AddUStringLengths(n, 1)));
    Traits::copy(copy.Data(), text.begin(), size);
    copy.Data()[n] = Unit();
    copy.end_ = copy.begin_ + n;
    *this = std::move(copy);
  }

  // The same as AssignNulTerminated(range, alreadyTerminated).
  void AssignWithTerminator(const Range& text, bool alreadyTerminated) {
    AssignNulTerminated(text, alreadyTerminated);
  }

  // Takes the source over and makes it NUL-terminated, as MakeNulTerminated.
  void AssignNulTerminated(CopiedUString&& source, bool alreadyTerminated);

 private:
  template <class>
  friend class SharedUString;
  using Traits = std::char_traits<Unit>;
  struct CapacityTag {};

  // Empty, with a buffer of the given capacity (inline when 64 or less).
  CopiedUString(CapacityTag, std::size_t capacity) : CopiedUString() {
    if (capacity > kInlineUStringCapacity) {
      this->begin_ = this->end_ = std::allocator<Unit>().allocate(capacity);
      capacity_ = static_cast<std::uint32_t>(capacity);
    }
  }

  Unit* ErasePointers(const Unit* first, const Unit* last) {
    if (this->IsEmpty()) return Data();
    std::less<const Unit*> less;
    const Unit* b = this->begin_;
    const Unit* e = this->end_;
    if (less(first, b) || less(e, first)) ThrowUStringOutOfRange("erase start pointer error");
    if (less(last, b) || less(e, last)) ThrowUStringOutOfRange("erase end pointer error");
    if (less(last, first)) ThrowUStringOutOfRange("erase pointer overlap error");
    Unit* target = Data() + (first - b);
    if (first == e || last == e) {
      this->end_ = first;
    } else if (first != last) {
      Traits::move(target, last, static_cast<std::size_t>(e - last));
      this->end_ = e - (last - first);
    }
    return target;
  }

  // Copies the other's inline text into this (empty, inline) string, with
  // the unit after the text when there is room for one: that is where the
  // NUL-terminating operations put their terminator, and it must survive
  // the moves that hand their result over. Units further on are not copied,
  // as they were never written.
  void CopyInlineText(const CopiedUString& other) noexcept {
    std::size_t length = other.Length();
    std::size_t copied = length < kInlineUStringCapacity ? length + 1 : length;
    std::memcpy(inline_, other.inline_, copied * sizeof(Unit));
    this->end_ = inline_ + length;
  }

  // Frees a heap buffer; leaves the fields as they are.
  void Release() noexcept {
    if (!IsInline()) std::allocator<Unit>().deallocate(Data(), capacity_);
  }

  // Empty, inline, capacity 64, without freeing anything.
  void MakeInline() noexcept {
    this->begin_ = this->end_ = inline_;
    capacity_ = kInlineUStringCapacity;
  }

  std::uint32_t capacity_ = kInlineUStringCapacity;
  Unit inline_[kInlineUStringCapacity];
};

// The string made NUL-terminated, its buffer passable as a C string. When the
// text is shorter than the capacity (or alreadyTerminated is set) the string
// is kept as it is and the NUL written after the text (with alreadyTerminated
// the last unit is dropped from the text and stays as the terminator; an
// empty string then throws std::out_of_range "SetEnd out of range").
// Otherwise the result is a copy with capacity max(length + 1, 64).
template <class Encoding>
CopiedUString<Encoding> MakeNulTerminated(CopiedUString<Encoding> source, bool alreadyTerminated) {
  if (source.Length() < source.Capacity() || alreadyTerminated) {
    CopiedUString<Encoding> result(std::move(source));
    if (alreadyTerminated) {
      if (result.IsEmpty()) ThrowUStringOutOfRange("SetEnd out of range");
      result.SetEnd(result.end() - 1);
    } else {
      *result.end() = typename Encoding::Unit();
    }
    return result;
  }
  CopiedUString<Encoding> result;
  result.AssignNulTerminated(source, false);
  return result;
}

template <class Encoding>
void CopiedUString<Encoding>::AssignNulTerminated(CopiedUString&& source, bool alreadyTerminated) {
  *this = MakeNulTerminated(std::move(source), alreadyTerminated);
}

// A new string holding the range followed by a NUL unit (with
// alreadyTerminated, the range's last unit is replaced by the NUL and not
// counted).
CopiedUString<UTF8> MakeNulTerminated(const UTextRange<UTF8>& text, bool alreadyTerminated);
CopiedUString<UTF16> MakeNulTerminated(const UTextRange<UTF16>& text, bool alreadyTerminated);

// A new string: a followed by b, capacity max(length(a) + length(b), 64).
CopiedUString<UTF8> operator+(const UTextRange<UTF8>& a, const UTextRange<UTF8>& b);
CopiedUString<UTF16> operator+(const UTextRange<UTF16>& a, const UTextRange<UTF16>& b);

extern template class CopiedUString<UTF8>;
extern template class CopiedUString<UTF16>;
