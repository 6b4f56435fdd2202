// IntegerMaker: reads an unsigned 32-bit decimal header value as it streams
// in and stores it in a target field at the value's end.
//
// SP and TAB are skipped wherever they stand; any other non-digit byte, or a
// value beyond 32 bits, makes the value invalid. An invalid value, or one
// without digits, leaves the target as it was. The value is stored bit for
// bit, so 4294967295 reads back as -1 from the int32 field.
#pragma once

#include <cstdint>

#include "base/pipeline/data_receiver.h"

class IntegerMaker : public DataReceiver {
 public:
  // Sets the field the next value goes to; null for none.
  IntegerMaker& Aim(std::int32_t* target) noexcept {
    target_ = target;
    return *this;
  }

  void Begin() override;
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  void End() override;

  // After End: whether the value is a valid numeral, and its value.
  bool IsValid() const noexcept { return digitsSeen_ && !error_; }
  std::uint32_t Value() const noexcept { return value_; }

 private:
  std::int32_t* target_ = nullptr;
  bool digitsSeen_ = false;
  bool error_ = false;
  std::uint32_t value_ = 0;
};
