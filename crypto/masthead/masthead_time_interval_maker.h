// MastheadTimeIntervalMaker: reads a duration in the interval language
// ("30 days", "1 day, 2:00:00", "-0:30:00") into a microsecond count,
// clamped to the signed 64-bit range. The value streams into the interval
// lexer, parser and automaton that the caller owns; a text outside the
// language throws ParsingFailure and the target keeps what it had.
#pragma once

#include <cstdint>

#include "base/pipeline/data_receiver.h"
#include "base/languages/interval_automaton.h"
#include "base/languages/interval_lexer.h"

class MastheadTimeIntervalMaker : public DataReceiver {
 public:
  // The lexer must feed a parser that drives `automaton`.
  MastheadTimeIntervalMaker(IntervalLexer& lexer, IntervalAutomaton& automaton) noexcept
      : lexer_(&lexer), automaton_(&automaton) {}

  MastheadTimeIntervalMaker& Aim(std::int64_t* target) noexcept {
    target_ = target;
    return *this;
  }

  void Begin() override;
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  void End() override;

 private:
  IntervalLexer* lexer_;
  IntervalAutomaton* automaton_;
  std::int64_t* target_ = nullptr;
};
