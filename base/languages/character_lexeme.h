// CharacterLexeme: a token of exactly one byte (punctuation, and any byte
// that no other lexeme of a language takes).
#pragma once

#include "base/languages/lexeme.h"
#include "base/languages/lexeme_acceptors.h"

class CharacterLexeme : public Lexeme {
 public:
  explicit CharacterLexeme(CharacterLexemeAcceptor& acceptor) noexcept;

  // At the token's start: reports the byte as Character(start, start + 1)
  // and consumes it. Later (the token is complete) it consumes nothing.
  void Receive(std::uint64_t start, std::uint64_t offset, ConstByteCursor& cursor) override;
  void End(std::uint64_t start, std::uint64_t end) override;

 private:
  CharacterLexemeAcceptor* acceptor_;
};
