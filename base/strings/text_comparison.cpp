/*
 * Compares, searches and copies raw code units, with no locale or case rules. The equality and
 * search functions are thin entry points to shared templates, so 8-bit and 16-bit text follow the
 * same steps. A reversed pointer pair counts as length 0 before any unit is read.
 */
#include "base/strings/text_comparison.h"

#include <cstddef>
#include <cstring>
#include <functional>

namespace {

// The length of [begin, end), 0 for a reversed pair.
template <class Unit>
std::size_t SpanLength(const Unit* begin, const Unit* end) noexcept {
  // std::less orders pointers even from unrelated arrays, where a bare < need not. Without the
  // test a reversed pair would turn into a huge size.
  return std::less<const Unit*>()(begin, end) ? static_cast<std::size_t>(end - begin) : 0;
}

template <class Unit>
bool SameUnits(const Unit* a, const Unit* b, std::size_t n) noexcept {
  for (std::size_t i = 0; i != n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

template <class Encoding>
bool EqualRange(const UTextRange<Encoding>& a, const UTextRange<Encoding>& b) noexcept {
  return a.Length() == b.Length() && SameUnits(a.begin(), b.begin(), a.Length());
}

// A plain left-to-right scan: every start from first to last minus the
// pattern length is tried in turn and the first full match wins.
template <class Unit>
const Unit* Search(const Unit* first, const Unit* last, const Unit* patternBegin,
                   const Unit* patternEnd) noexcept {
  std::size_t n = SpanLength(patternBegin, patternEnd);
  if (n == 0) return first;
  std::size_t size = SpanLength(first, last);
  if (n > size) return last;
  // The last start is size - n, which cannot wrap after the check above: 5 units and a pattern of
  // 3 give starts 0, 1 and 2.
  for (const Unit* p = first; p != first + (size - n) + 1; ++p) {
    if (*p == *patternBegin && SameUnits(p, patternBegin, n)) return p;
  }
  return last;
}

}  // namespace

bool EqualTexts(const UTextRange<UTF8>& a, const UTextRange<UTF8>& b) noexcept {
  return EqualRange(a, b);
}

bool EqualTexts(const UTextRange<UTF16>& a, const UTextRange<UTF16>& b) noexcept {
  return EqualRange(a, b);
}

bool EqualData(const UTextRange<UTF8>& a, const UTextRange<UTF8>& b) noexcept {
  return EqualRange(a, b);
}

// Only the first range has an end, so b must have at least that many readable units.
bool EqualBytes(const char* a, const char* aEnd, const char* b) noexcept {
  return SameUnits(a, b, SpanLength(a, aEnd));
}

const char* SearchBytes(const char* first, const char* last, const char* patternBegin,
                        const char* patternEnd) noexcept {
  return Search(first, last, patternBegin, patternEnd);
}

const char16_t* SearchWideUnits(const char16_t* first, const char16_t* last,
                                const char16_t* patternBegin, const char16_t* patternEnd) noexcept {
  return Search(first, last, patternBegin, patternEnd);
}

UTextRange<UTF8> CopyBounded(const UTextRange<UTF8>& source, char* destinationBegin,
                             char* destinationEnd) noexcept {
  std::size_t room = SpanLength(destinationBegin, destinationEnd);
  std::size_t n = source.Length() < room ? source.Length() : room;
  // memmove allows the two buffers to overlap. With 10 source units and room for 4, it copies 4
  // and the last 6 are returned.
  if (n != 0) std::memmove(destinationBegin, source.begin(), n);
  return UTextRange<UTF8>(source.begin() + n, source.end());
}

std::string ToStdString(const char* begin, const char* end) {
  if (begin == nullptr) return std::string();
  return std::string(begin, SpanLength(begin, end));
}

int CompareCStringToRange(const char* text, const UTextRange<UTF8>& range) noexcept {
  if (text == nullptr) text = "";
  std::size_t length = range.Length();
  for (std::size_t i = 0;; ++i) {
    // Going through unsigned char keeps bytes from 0x80 up above ASCII where char is signed.
    int t = static_cast<unsigned char>(text[i]);
    // The terminator is tested before the range is read: "ab" against "abc" gives -1 at index 2,
    // while "abc" against "ab" gives 99 - 0 = 99.
    if (t == 0) return i < length ? -1 : 0;
    int r = i < length ? static_cast<unsigned char>(range[i]) : 0;
    if (t != r) return t - r;
  }
}
