// Lexer: a DataReceiver that cuts pushed text into tokens.
//
// Text arrives in chunks of any size. For the first byte of each token the
// subclass chooses a lexeme object, which consumes the token's bytes (across
// chunk boundaries when needed) and reports the finished token to its
// acceptor. The lexer itself never fails: every byte is consumed by some
// lexeme, and failures come from the acceptors (the parser).
#pragma once

#include <cstdint>

#include "base/languages/lexeme.h"
#include "base/languages/lexeme_acceptors.h"
#include "base/pipeline/data_receiver.h"

class Lexer : public DataReceiver {
 public:
  explicit Lexer(EndLexemeAcceptor& endAcceptor) noexcept;
  Lexer(const Lexer&) = delete;
  Lexer& operator=(const Lexer&) = delete;
  ~Lexer() override;

  // No current lexeme, offset 0; then the end acceptor's Begin.
  void Begin() override;
  // Lexes the chunk; the lexeme current at its end continues with the next.
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  // Finishes the current lexeme, if any, then the end acceptor's End.
  void End() override;

  // Bytes received since Begin.
  std::uint64_t Offset() const noexcept { return offset_; }

 protected:
  // The lexeme that starts with `byte`.
  virtual Lexeme& ChooseLexeme(std::uint8_t byte) = 0;

 private:
  Lexeme* current_ = nullptr;
  std::uint64_t start_ = 0;
  std::uint64_t offset_ = 0;
  EndLexemeAcceptor* endAcceptor_;
};
