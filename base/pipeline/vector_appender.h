// VectorAppender: appends a stream to a std::vector of bytes. Begin keeps
// what the vector holds; End forgets the vector, so each stream is pointed at
// its vector with SetReceiver.
#pragma once

#include <cstdint>
#include <vector>

#include "base/pipeline/data_receiver.h"

class VectorAppender : public DataReceiver {
 public:
  VectorAppender() noexcept = default;
  explicit VectorAppender(std::vector<std::uint8_t>* target) noexcept : target_(target) {}

  VectorAppender& SetReceiver(std::vector<std::uint8_t>* target) noexcept {
    target_ = target;
    return *this;
  }

  void Begin() override;
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  void End() override;

 private:
  std::vector<std::uint8_t>* target_ = nullptr;
};
