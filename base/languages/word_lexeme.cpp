#include "base/languages/word_lexeme.h"

#include <cstddef>
#include <cstring>

WordLexeme::WordLexeme(const ByteSet& letters, std::uint8_t* bufferBegin, std::uint8_t* bufferEnd,
                       WordLexemeAcceptor& acceptor, DataFilter* filter) noexcept
    : letters_(&letters),
      write_(bufferBegin),
      bufferEnd_(bufferEnd),
      bufferBegin_(bufferBegin),
      acceptor_(&acceptor),
      filter_(filter) {}

void WordLexeme::Begin(std::uint64_t) { write_ = bufferBegin_; }

void WordLexeme::Receive(std::uint64_t start, std::uint64_t offset, ConstByteCursor& cursor) {
  const std::uint8_t* letters = cursor.position;
  const std::uint8_t* p = letters;
  while (p < cursor.end && letters_->Contains(*p)) ++p;
  std::size_t n = static_cast<std::size_t>(p - letters);
  bool ends = p < cursor.end;
  std::size_t capacity = static_cast<std::size_t>(bufferEnd_ - bufferBegin_);

  // A whole word in one chunk that needs no filtering is handed over in
  // place. Only a word that the buffer could hold goes this way, so that the
  // long-word limit does not depend on how the text was cut into chunks.
  if (ends && filter_ == nullptr && write_ == bufferBegin_ && n < capacity) {
    acceptor_->Word(start, offset + n, letters, p);
    cursor.position = p;
    return;
  }

  if (n != 0) {
    if (filter_ != nullptr) {
      ByteCursor out{write_, bufferEnd_};
      filter_->FilterRange(letters, p, out);
      write_ = out.position;
    } else {
      std::size_t room = static_cast<std::size_t>(bufferEnd_ - write_);
      std::size_t copied = n < room ? n : room;
      if (copied != 0) std::memcpy(write_, letters, copied);
      write_ += copied;
    }
  }
  if (ends) Report(start, offset + n);
  cursor.position = p;
}

void WordLexeme::End(std::uint64_t start, std::uint64_t end) { Report(start, end); }

void WordLexeme::Report(std::uint64_t start, std::uint64_t end) {
  if (write_ < bufferEnd_) {
    acceptor_->Word(start, end, bufferBegin_, write_);
  } else {
    acceptor_->LongWord(start, end);
  }
}
