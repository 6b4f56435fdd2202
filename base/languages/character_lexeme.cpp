/*
 * Reports the token as soon as its byte arrives, which leaves End nothing to do.
 */
#include "base/languages/character_lexeme.h"

CharacterLexeme::CharacterLexeme(CharacterLexemeAcceptor& acceptor) noexcept
    : acceptor_(&acceptor) {}

void CharacterLexeme::Receive(std::uint64_t start, std::uint64_t offset,
                              ConstByteCursor& cursor) {
  // In a later chunk offset is past start, so nothing is consumed and the lexer chooses anew.
  if (start != offset || !(cursor.position < cursor.end)) return;
  std::uint8_t byte = *cursor.position++;
  acceptor_->Character(start, start + 1, byte);
}

void CharacterLexeme::End(std::uint64_t, std::uint64_t) {}
