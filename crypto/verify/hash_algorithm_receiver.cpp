/*
 * Builds up one digest name at a time from bytes that may arrive in pieces; a name cut between two
 * Receive calls goes on where it stopped.
 */
#include "crypto/verify/hash_algorithm_receiver.h"

#include "base/strings/ascii.h"
#include "base/errors/data_overflow.h"

void HashAlgorithmReceiver::InsertName() {
  if (const int nid = HashAlgorithmNID(UTextRange<UTF8>(name_, name_ + length_))) {
    target_->insert(nid);
  }
}

void HashAlgorithmReceiver::Begin() {
  length_ = 0;
  target_->clear();
}

void HashAlgorithmReceiver::Receive(const std::uint8_t* begin, const std::uint8_t* end) {
  for (const std::uint8_t* p = begin; p < end; ++p) {
    if (*p == ',') {
      InsertName();
      length_ = 0;
    } else if (*p > 0x20) {
      // Checked before storing, so 20 bytes fit and the 21st throws.
      if (length_ == sizeof name_) throw DataOverflow();
      name_[length_++] = static_cast<char>(Ascii::LowerByte(*p));
    }
  }
}

void HashAlgorithmReceiver::End() { InsertName(); }
