/*
 * Buffers a part's bytes in a memory BIO between Begin and End, then parses them and moves a
 * fitting structure to the verifier.
 */
#include "crypto/mime/pkcs7_signature_maker.h"

#include <openssl/objects.h>

#include "crypto/openssl/bio.h"
#include "crypto/openssl/openssl_error_queue.h"

void PKCS7SignatureMaker::Begin() { OpenSSL::NewBIO(bytes_, BIO_s_mem()); }

void PKCS7SignatureMaker::Receive(const std::uint8_t* begin, const std::uint8_t* end) {
  OpenSSL::WriteBIO(bytes_.Get(), begin, end);
}

void PKCS7SignatureMaker::End() {
  OpenSSL::BIOPtr bytes(bytes_.Release());
  if (bytes.Get() == nullptr) return;
  OpenSSL::PKCS7Ptr signature;
  {
    const OpenSSL::ErrorQueueScope scope;  // a part that is no signature leaves nothing behind
    signature.Reset(d2i_PKCS7_bio(bytes.Get(), nullptr));
  }
  // The order matters: the pointer must be non-null before its type is read, and PKCS7_ctrl
  // answers the detached query just for signedData.
  if (signature.Get() == nullptr || OBJ_obj2nid(signature.Get()->type) != NID_pkcs7_signed ||
      PKCS7_ctrl(signature.Get(), PKCS7_OP_GET_DETACHED_SIGNATURE, 0, nullptr) == 0) {
    return;
  }
  verifier_->AddSignature(std::move(signature));
}
