// StringReceiver: collects a stream into a std::string of bytes. Each stream
// replaces what the string held (Begin empties it).
#pragma once

#include <cstdint>
#include <string>

#include "base/pipeline/data_receiver.h"

class StringReceiver : public DataReceiver {
 public:
  StringReceiver() noexcept = default;
  explicit StringReceiver(std::string* target) noexcept : target_(target) {}

  // The string to fill; set before Begin.
  StringReceiver& SetReceiver(std::string* target) noexcept {
    target_ = target;
    return *this;
  }

  void Begin() override;
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  void End() override;

 private:
  std::string* target_ = nullptr;
};
