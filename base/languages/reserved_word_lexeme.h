// ReservedWordLexeme<T>: a word lexeme that looks each word up in a sorted
// table of reserved words and reports the word's value, or the unknown word.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/languages/lexeme_acceptors.h"
#include "base/languages/word_lexeme.h"
#include "base/strings/text_comparison.h"

// One entry of a reserved-word table: a NUL-terminated text and its value.
// A table is a constant array sorted by text in byte order and ended by an
// entry whose text is null (not counted as a word).
template <class T>
struct ReservedWordEntry {
  const char* text;
  T value;
};

// The counted entries of a table: [begin, end).
template <class T>
struct ReservedWordTable {
  const ReservedWordEntry<T>* begin;
  const ReservedWordEntry<T>* end;
};

// The entries of a table before its terminating entry.
template <class T>
std::size_t CountReservedWords(const ReservedWordEntry<T>* table) noexcept {
  std::size_t n = 0;
  while (table[n].text != nullptr) ++n;
  return n;
}

template <class T>
class ReservedWordLexeme : public WordLexeme, public WordLexemeAcceptor {
 public:
  // The words of the table must be lower case when the filter
  // lowers the letters; table, set, buffer and filter outlive the lexeme.
  ReservedWordLexeme(const ByteSet& letters, std::uint8_t* bufferBegin, std::uint8_t* bufferEnd,
                     DataFilter* filter, ReservedWordAcceptor<T>& target,
                     ReservedWordTable<T> table) noexcept
      : WordLexeme(letters, bufferBegin, bufferEnd, *this, filter),
        target_(&target),
        tableBegin_(table.begin),
        tableEnd_(table.end) {}

  // Binary search of the table; the found value or the unknown word goes to
  // the target.
  void Word(std::uint64_t start, std::uint64_t end, const std::uint8_t* textBegin,
            const std::uint8_t* textEnd) override {
    UTextRange<UTF8> word(reinterpret_cast<const char*>(textBegin),
                          reinterpret_cast<const char*>(textEnd));
    std::size_t low = 0;
    std::size_t high = static_cast<std::size_t>(tableEnd_ - tableBegin_);
    while (low < high) {
      std::size_t middle = low + (high - low) / 2;
      int c = CompareCStringToRange(tableBegin_[middle].text, word);
      if (c > 0) {
        high = middle;
      } else if (c < 0) {
        low = middle + 1;
      } else {
        target_->ReservedWord(start, end, tableBegin_[middle].value);
        return;
      }
    }
    target_->UnknownWord(start, end, textBegin, textEnd);
  }

  void LongWord(std::uint64_t start, std::uint64_t end) override { target_->LongWord(start, end); }

 private:
  ReservedWordAcceptor<T>* target_;
  const ReservedWordEntry<T>* tableBegin_;
  const ReservedWordEntry<T>* tableEnd_;
};
