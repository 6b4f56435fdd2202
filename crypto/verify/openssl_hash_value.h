// OpenSSLHashValue: a digest value of at most 64 bytes with the NID of its
// digest, read back from a digest BIO.
#pragma once

#include <cstdint>
#include <string>

#include <openssl/bio.h>

#include "base/errors/exception_pl.h"

class OpenSSLHashValue {
 public:
  // Empty, NID 0.
  OpenSSLHashValue() noexcept = default;
  // Empty, for the digest; a NID that IsKnownHashAlgorithmNID refuses
  // throws OpenSSLBadHashValueAlgorithm.
  explicit OpenSSLHashValue(int nid);

  // The final digest of the digest BIO for the NID. Throws
  // OpenSSLBadHashValueAlgorithm, and BIO_gets_Failed when the BIO gives no
  // digest (a result of 0 or less, or one above 64).
  static OpenSSLHashValue ReadFromDigestBIO(BIO* digestBIO, int nid);

  // The bytes as lower-case hexadecimal, two digits per byte.
  std::string HexText() const;

  const std::uint8_t* begin() const noexcept { return bytes_; }
  const std::uint8_t* end() const noexcept { return bytes_ + length_; }
  std::uint32_t Length() const noexcept { return length_; }
  int NID() const noexcept { return nid_; }

 private:
  std::uint8_t bytes_[64] = {};
  std::uint32_t length_ = 0;
  std::int32_t nid_ = 0;
};

// "Bad OpenSSLHashValue algorithm NID (<n>)", n as an unsigned number.
class OpenSSLBadHashValueAlgorithm : public ExceptionPL {
 public:
  explicit OpenSSLBadHashValueAlgorithm(int nid);
  OXL_EXCEPTION_TYPE_NAME("OpenSSLBadHashValueAlgorithm")
};
