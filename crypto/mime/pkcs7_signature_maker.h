// PKCS7SignatureMaker: collects the decoded bytes of one signature part and,
// at its end, hands them to the verifier when they are a detached PKCS#7
// signedData; anything else is dropped without a report, so that a message
// without a usable signature is refused by the verifier later.
#pragma once

#include <cstdint>

#include "base/pipeline/data_receiver.h"
#include "crypto/openssl/openssl_holders.h"
#include "crypto/verify/pkcs7_signature_verifier.h"

class PKCS7SignatureMaker : public DataReceiver {
 public:
  PKCS7SignatureMaker& Bind(PKCS7SignatureVerifier* verifier) noexcept {
    verifier_ = verifier;
    return *this;
  }

  // A new, empty memory BIO.
  void Begin() override;
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  // Decodes the bytes as DER and frees the BIO.
  void End() override;

 private:
  PKCS7SignatureVerifier* verifier_ = nullptr;
  OpenSSL::BIOPtr bytes_;
};
