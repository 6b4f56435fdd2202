// FloatingPointNumeralLexeme: a decimal numeral with an optional fraction.
//
// Digits, then optionally "." and more digits: "12", "1.5", ".5", "3." (3.0)
// and "." (0.0). There is no sign and no exponent; a second "." ends the
// numeral. The value is accumulated in double arithmetic, so a numeral too
// large for a double reads as infinity rather than wrapping.
#pragma once

#include "base/languages/lexeme.h"
#include "base/languages/lexeme_acceptors.h"

class FloatingPointNumeralLexeme : public Lexeme {
 public:
  explicit FloatingPointNumeralLexeme(FloatingPointNumeralLexemeAcceptor& acceptor) noexcept;

  void Begin(std::uint64_t start) override;
  void Receive(std::uint64_t start, std::uint64_t offset, ConstByteCursor& cursor) override;
  // Reports the numeral.
  void End(std::uint64_t start, std::uint64_t end) override;

 private:
  FloatingPointNumeralLexemeAcceptor* acceptor_;
  double value_ = 0.0;
  double fractionScale_ = 1.0;
  bool inFraction_ = false;
};
