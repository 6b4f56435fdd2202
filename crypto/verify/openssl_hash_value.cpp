/*
 * Carries a digest together with its NID, reads it out of a digest BIO and renders it as
 * hexadecimal text.
 */
#include "crypto/verify/openssl_hash_value.h"

#include "base/codecs/hex_encoder.h"
#include "crypto/x509/hash_algorithm_names.h"
#include "crypto/openssl/openssl_errors.h"

namespace {

std::string BadAlgorithmMessage(int nid) {
  // The cast shows a negative NID as a large number: -1 reads 4294967295 with a 32-bit int.
  return "Bad OpenSSLHashValue algorithm NID (" + std::to_string(static_cast<unsigned>(nid)) + ")";
}

}  // namespace

OpenSSLBadHashValueAlgorithm::OpenSSLBadHashValueAlgorithm(int nid)
    : ExceptionPL(UTextRange<UTF8>(std::string_view(BadAlgorithmMessage(nid)))) {}

OpenSSLHashValue::OpenSSLHashValue(int nid) : nid_(nid) {
  if (!IsKnownHashAlgorithmNID(nid)) throw OpenSSLBadHashValueAlgorithm(nid);
}

OpenSSLHashValue OpenSSLHashValue::ReadFromDigestBIO(BIO* digestBIO, int nid) {
  OpenSSLHashValue value(nid);
  const int length = BIO_gets(digestBIO, reinterpret_cast<char*>(value.bytes_),
                              static_cast<int>(sizeof value.bytes_));
  // A digest BIO returns 0 when the buffer is too small for its digest, so a truncated value is
  // never kept.
  if (length <= 0 || length > static_cast<int>(sizeof value.bytes_)) throw BIO_gets_Failed();
  value.length_ = static_cast<std::uint32_t>(length);
  return value;
}

std::string OpenSSLHashValue::HexText() const {
  // Two characters for each byte: a 20-byte digest gives 40, an empty value an empty text.
  std::string text(2 * length_, '\0');
  HexEncoder encoder;
  ConstByteCursor in{begin(), end()};
  ByteCursor out{reinterpret_cast<std::uint8_t*>(text.data()),
                 reinterpret_cast<std::uint8_t*>(text.data()) + text.size()};
  encoder.Filter(in, out);
  return text;
}
