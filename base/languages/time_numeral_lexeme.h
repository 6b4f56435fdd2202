// TimeNumeralLexeme: a run of decimal digits, reported by its length (one to
// four digits with the value, or a long numeral of five or more). Leading
// zeros count: "05" is a two-digit numeral of value 5.
#pragma once

#include <cstdint>

#include "base/languages/lexeme.h"

class TimeNumeralLexemeAcceptor {
 public:
  virtual ~TimeNumeralLexemeAcceptor() = default;
  virtual void OneDigit(std::uint32_t value) = 0;
  virtual void TwoDigits(std::uint32_t value) = 0;
  virtual void ThreeDigits(std::uint32_t value) = 0;
  virtual void FourDigits(std::uint32_t value) = 0;
  // Five digits or more.
  virtual void LongNumeral() = 0;
};

class TimeNumeralLexeme : public Lexeme {
 public:
  explicit TimeNumeralLexeme(TimeNumeralLexemeAcceptor& acceptor) noexcept;

  void Begin(std::uint64_t start) override;
  // Takes the leading digits; at the first other byte the numeral is
  // reported.
  void Receive(std::uint64_t start, std::uint64_t offset, ConstByteCursor& cursor) override;
  // Reports the numeral.
  void End(std::uint64_t start, std::uint64_t end) override;

 private:
  void Report();

  TimeNumeralLexemeAcceptor* acceptor_;
  std::uint32_t value_ = 0;
  // Digits counted, up to one more than the longest reported numeral, so
  // the value never grows past four digits' worth of arithmetic.
  std::uint32_t count_ = 0;
};
