// VersionComparisonMaker: compares a masthead-version header value with the
// version the reader expects and stores the outcome: 2 equal, 1 older, 3
// newer (unsigned comparison).
//
// An equal value always stores 2; an older or newer one only while the
// result is still 0, so of several version headers an equal one wins, else
// the first. A value that is not a numeral leaves the result as it was.
#pragma once

#include <cstdint>

#include "base/pipeline/data_receiver.h"
#include "crypto/masthead/integer_maker.h"

class VersionComparisonMaker : public DataReceiver {
 public:
  // Sets the reference version and the result field for the next value.
  VersionComparisonMaker& Aim(std::int32_t reference, std::int32_t* result) noexcept {
    reference_ = reference;
    result_ = result;
    integer_.Aim(nullptr);
    return *this;
  }

  void Begin() override;
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  void End() override;

 private:
  std::int32_t reference_ = 0;
  std::int32_t* result_ = nullptr;
  IntegerMaker integer_;
};
