/*
 * Trims, splits and replaces by moving pointers over the input. Trimming and splitting return
 * views into the caller's units, which must outlive the results, while replacing collects the
 * untouched stretches and the replacements in a builder. The two Search overloads let one Replace
 * template serve both encodings; for a non-empty pattern, a result equal to the end means no
 * match.
 */
#include "base/strings/text_splitting.h"

#include "base/strings/ascii.h"
#include "base/strings/text_comparison.h"
#include "base/strings/ustring_builder.h"

namespace {

const char* SkipWhitespace(const char* p, const char* end) noexcept {
  const ByteSet& whitespace = Ascii::Whitespace();
  while (p != end && whitespace.Contains(*p)) ++p;
  return p;
}

// p is one past the last unit kept, so p[-1] is the one tested; begin is checked first, so nothing
// before it is read.
const char* SkipWhitespaceBackwards(const char* begin, const char* p) noexcept {
  const ByteSet& whitespace = Ascii::Whitespace();
  while (p != begin && whitespace.Contains(p[-1])) --p;
  return p;
}

const char* Search(const char* first, const char* last, const UTextRange<UTF8>& pattern) noexcept {
  return SearchBytes(first, last, pattern.begin(), pattern.end());
}

const char16_t* Search(const char16_t* first, const char16_t* last,
                       const UTextRange<UTF16>& pattern) noexcept {
  return SearchWideUnits(first, last, pattern.begin(), pattern.end());
}

template <class Encoding>
CopiedUString<Encoding> Replace(const UTextRange<Encoding>& text,
                                const UTextRange<Encoding>& pattern,
                                const UTextRange<Encoding>& replacement) {
  UStringBuilder<Encoding> builder(256);
  // The builder sizes its text from the constructor's hint; this argument is ignored.
  builder.Begin(256);
  auto position = text.begin();
  auto end = text.end();
  if (!text.IsEmpty() && !pattern.IsEmpty()) {
    for (auto found = Search(position, end, pattern); found != end;
         found = Search(position, end, pattern)) {
      builder.Receive(position, found);
      builder.Receive(replacement.begin(), replacement.end());
      // The search resumes after the whole match, so matches do not overlap and replacements are
      // not searched again: "aaa" with "aa" replaced by "b" gives "ba".
      position = found + pattern.Length();
      if (position == end) break;
    }
  }
  builder.Receive(position, end);
  builder.End();
  return builder.TakeText();
}

}  // namespace

UTextRange<UTF8> Trim(const UTextRange<UTF8>& text) noexcept {
  const char* begin = SkipWhitespace(text.begin(), text.end());
  return UTextRange<UTF8>(begin, SkipWhitespaceBackwards(begin, text.end()));
}

UTextRange<UTF8> TrimLeft(const UTextRange<UTF8>& text) noexcept {
  return UTextRange<UTF8>(SkipWhitespace(text.begin(), text.end()), text.end());
}

std::vector<UTextRange<UTF8>> SplitText(const UTextRange<UTF8>& text,
                                        const UTextRange<UTF8>& separator, bool trim,
                                        bool keepEmpty) {
  std::vector<UTextRange<UTF8>> pieces;
  const char* end = text.end();
  const char* p = text.begin();
  for (;;) {
    const char* s = separator.IsEmpty() ? end : Search(p, end, separator);
    UTextRange<UTF8> piece(p, s);
    // Trimming comes before the empty test, so a piece of spaces only is dropped unless keepEmpty
    // is set.
    if (trim) piece = Trim(piece);
    if (!piece.IsEmpty() || keepEmpty) pieces.push_back(piece);
    // A non-empty separator is never found at end, so this means none is left. For "a," the loop
    // runs once more with p at end, which yields the final empty piece.
    if (s == end) return pieces;
    p = s + separator.Length();
  }
}

CopiedUString<UTF8> ReplaceAll(const UTextRange<UTF8>& text, const UTextRange<UTF8>& pattern,
                               const UTextRange<UTF8>& replacement) {
  return Replace(text, pattern, replacement);
}

CopiedUString<UTF16> ReplaceAll(const UTextRange<UTF16>& text, const UTextRange<UTF16>& pattern,
                                const UTextRange<UTF16>& replacement) {
  return Replace(text, pattern, replacement);
}
