/*
 * Cuts pushed text into tokens by giving each one to the lexeme chosen for its first byte. That
 * lexeme stays current across chunks until it stops short of a chunk's end.
 */
#include "base/languages/lexer.h"

#include "base/log/requirement_failure.h"

Lexer::Lexer(EndLexemeAcceptor& endAcceptor) noexcept : endAcceptor_(&endAcceptor) {}

Lexer::~Lexer() = default;

void Lexer::Begin() {
  current_ = nullptr;
  start_ = 0;
  offset_ = 0;
  endAcceptor_->Begin();
}

void Lexer::Receive(const std::uint8_t* begin, const std::uint8_t* end) {
  if (!(begin < end)) return;
  ConstByteCursor cursor{begin, end};
  if (current_ == nullptr) {
    current_ = &ChooseLexeme(*begin);
    start_ = offset_;
    current_->Begin(start_);
  }
  // This may consume nothing when the token ended with the previous chunk; the loop then chooses a
  // lexeme for the same byte.
  current_->Receive(start_, offset_, cursor);
  while (cursor.position < cursor.end) {
    const std::uint8_t* tokenBegin = cursor.position;
    // offset_ still counts only earlier chunks: 100 bytes before and 5 consumed here give 105.
    std::uint64_t position = offset_ + static_cast<std::uint64_t>(tokenBegin - begin);
    current_ = &ChooseLexeme(*tokenBegin);
    start_ = position;
    current_->Begin(start_);
    current_->Receive(start_, position, cursor);
    // A lexeme that refused its own first byte would stall the lexer forever.
    if (cursor.position == tokenBegin) {
      RaiseRequirementFailure(__FILE__, __LINE__, "a chosen lexeme consumes its first byte");
    }
  }
  offset_ += static_cast<std::uint64_t>(end - begin);
}

void Lexer::End() {
  if (current_ != nullptr) {
    Lexeme* lexeme = current_;
    // Cleared first, so that a lexeme whose End throws does not stay current.
    current_ = nullptr;
    lexeme->End(start_, offset_);
  }
  endAcceptor_->End(offset_);
}
