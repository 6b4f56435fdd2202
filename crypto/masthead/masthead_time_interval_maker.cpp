/*
 * Passes the value's bytes on to the lexer and, once the lexer has ended without throwing, copies
 * the automaton's result to the target, if one is set.
 */
#include "crypto/masthead/masthead_time_interval_maker.h"

void MastheadTimeIntervalMaker::Begin() { lexer_->Begin(); }

void MastheadTimeIntervalMaker::Receive(const std::uint8_t* begin, const std::uint8_t* end) {
  lexer_->Receive(begin, end);
}

void MastheadTimeIntervalMaker::End() {
  lexer_->End();
  std::int64_t microseconds = automaton_->Microseconds();
  if (target_ != nullptr) *target_ = microseconds;
}
