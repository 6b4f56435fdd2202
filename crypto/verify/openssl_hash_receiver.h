// OpenSSLHashReceiver: a DataReceiver that digests what it receives through
// a digest BIO in front of a BIO that discards everything. The BIO chain
// itself is what a PKCS#7 signature check reads the digest state from.
#pragma once

#include <openssl/evp.h>

#include "base/pipeline/data_receiver.h"
#include "crypto/verify/openssl_hash_value.h"
#include "crypto/openssl/openssl_holders.h"

class OpenSSLHashReceiver : public DataReceiver {
 public:
  // The digest of the NID; null when it is not supported, which makes Begin
  // fail with NewDigestBIOFailed.
  OpenSSLHashReceiver(int nid, const EVP_MD* digest) noexcept : nid_(nid), digest_(digest) {}
  ~OpenSSLHashReceiver() override;
  OpenSSLHashReceiver(const OpenSSLHashReceiver&) = delete;
  OpenSSLHashReceiver& operator=(const OpenSSLHashReceiver&) = delete;

  // A new chain, replacing the previous one. Throws NewBIOFailed and
  // NewDigestBIOFailed.
  void Begin() override;
  // Throws BIOWriteFailed.
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  // Throws FlushBIOFailed.
  void End() override;

  // The digest of the data between the last Begin and End, read from the
  // chain once and kept. Throws BIO_gets_Failed before Begin.
  const OpenSSLHashValue& Value();

  // The head of the BIO chain (the digest BIO); null before Begin.
  BIO* Chain() const noexcept { return chain_.Get(); }
  int NID() const noexcept { return nid_; }

 private:
  int nid_;
  const EVP_MD* digest_;
  OpenSSL::BIOPtr chain_;
  OpenSSLHashValue value_;
};
