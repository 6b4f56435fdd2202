/*
 * Skips a run of bytes from one set, which may go on in the next chunk, and reports nothing.
 */
#include "base/languages/ignored_text_lexeme.h"

IgnoredTextLexeme::IgnoredTextLexeme(const ByteSet& bytes) noexcept : bytes_(&bytes) {}

void IgnoredTextLexeme::Receive(std::uint64_t, std::uint64_t, ConstByteCursor& cursor) {
  while (cursor.position < cursor.end && bytes_->Contains(*cursor.position)) ++cursor.position;
}

void IgnoredTextLexeme::End(std::uint64_t, std::uint64_t) {}
