// HashAlgorithmReceiver: reads a comma-separated list of digest names (the
// micalg parameter of a multipart/signed content type) into a set of NIDs.
#pragma once

#include <cstdint>

#include "base/pipeline/data_receiver.h"
#include "crypto/x509/hash_algorithm_names.h"

class HashAlgorithmReceiver : public DataReceiver {
 public:
  // The set to fill; returns the receiver, ready to be handed on.
  HashAlgorithmReceiver& SetTarget(DigestNIDSet& target) noexcept {
    target_ = &target;
    return *this;
  }

  // Empties the name and the target set.
  void Begin() override;
  // "," ends a name, whose NID is inserted when known; a byte above 0x20 is
  // lowered and added to the name (DataOverflow beyond 20 bytes); every other
  // byte is dropped, also inside a name.
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  // Inserts the NID of the last name when known.
  void End() override;

 private:
  void InsertName();

  char name_[20] = {};
  std::size_t length_ = 0;
  DigestNIDSet* target_ = nullptr;
};
