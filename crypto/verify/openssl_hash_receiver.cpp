/*
 * Pushes data through a digest BIO into a null BIO and reads the digest out only when Value is
 * first asked for it.
 */
#include "crypto/verify/openssl_hash_receiver.h"

#include "crypto/openssl/bio.h"

OpenSSLHashReceiver::~OpenSSLHashReceiver() { OpenSSL::FreeBIOChain(chain_.Release()); }

void OpenSSLHashReceiver::Begin() {
  OpenSSL::BIOPtr digest;
  OpenSSL::NewDigestBIO(digest, digest_);
  OpenSSL::BIOPtr sink;
  OpenSSL::NewBIO(sink, BIO_s_null());
  digest.Push(sink.Release());
  // The old chain goes only once the new one is complete, so a throw above leaves it in place.
  OpenSSL::FreeBIOChain(chain_.Release());
  chain_ = std::move(digest);
  value_ = OpenSSLHashValue();
}

void OpenSSLHashReceiver::Receive(const std::uint8_t* begin, const std::uint8_t* end) {
  value_ = OpenSSLHashValue();
  if (chain_) OpenSSL::WriteBIO(chain_.Get(), begin, end);
}

void OpenSSLHashReceiver::End() {
  value_ = OpenSSLHashValue();
  if (chain_) OpenSSL::FlushBIO(chain_.Get());
}

const OpenSSLHashValue& OpenSSLHashReceiver::Value() {
  if (value_.Length() == 0 || value_.NID() == 0) {
    value_ = OpenSSLHashValue::ReadFromDigestBIO(chain_.Get(), nid_);
  }
  return value_;
}
