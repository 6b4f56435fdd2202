/*
 * Collects the numeral in an integer maker and compares it only at the end. With reference 5, the
 * values 4, 6 and 5 in turn leave a result that began at 0 at 1, 1 and 2.
 */
#include "crypto/masthead/version_comparison_maker.h"

void VersionComparisonMaker::Begin() { integer_.Begin(); }

void VersionComparisonMaker::Receive(const std::uint8_t* begin, const std::uint8_t* end) {
  integer_.Receive(begin, end);
}

void VersionComparisonMaker::End() {
  integer_.End();
  if (!integer_.IsValid() || result_ == nullptr) return;
  std::uint32_t value = integer_.Value(), reference = static_cast<std::uint32_t>(reference_);
  if (value == reference) {
    *result_ = 2;
  } else if (*result_ == 0) {
    *result_ = value < reference ? 1 : 3;
  }
}
