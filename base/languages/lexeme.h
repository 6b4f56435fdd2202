// Lexeme: one kind of token that a Lexer cuts out of a text.
//
// A lexeme object is chosen by the lexer for the byte that starts a token and
// then consumes the bytes that belong to the token, chunk by chunk. Offsets
// are byte positions in the whole text since the lexer's Begin; they are
// 64-bit, so texts of any length are counted without wrapping.
#pragma once

#include <cstdint>

#include "base/strings/byte_cursor.h"

class Lexeme {
 public:
  virtual ~Lexeme();

  // A token starts at `start`; the base does nothing.
  virtual void Begin(std::uint64_t start);

  // Consumes the leading bytes of `cursor` that belong to the token,
  // advancing it. `start` is the token's first offset and `offset` the offset
  // of the cursor's position. A lexeme that stops before the end of the chunk
  // is complete and has reported its token already. A freshly chosen lexeme
  // consumes at least the byte it was chosen for.
  virtual void Receive(std::uint64_t start, std::uint64_t offset, ConstByteCursor& cursor) = 0;

  // The text ended inside the token [start, end).
  virtual void End(std::uint64_t start, std::uint64_t end) = 0;
};
