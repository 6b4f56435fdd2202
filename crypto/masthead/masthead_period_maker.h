// MastheadPeriodMaker: reads a named update period ("day", "two weeks", ...)
// into a microsecond count. The name is compared whole after A-Z are
// lowered; any other text, an empty one or one with surrounding blanks
// included, gives one day. Bytes beyond 16 are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/pipeline/data_receiver.h"
#include "crypto/mime/fixed_value_buffer.h"

// The seconds of a lower-case period name, or one day for any other text.
std::int64_t MastheadPeriodSeconds(std::string_view name) noexcept;

class MastheadPeriodMaker : public DataReceiver {
 public:
  MastheadPeriodMaker& Aim(std::int64_t* target) noexcept {
    target_ = target;
    return *this;
  }

  void Begin() override;
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  void End() override;

 private:
  std::int64_t* target_ = nullptr;
  FixedValueBuffer<16> name_;
};
