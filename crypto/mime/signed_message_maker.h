// SignedMessageMaker: reads a multipart/signed message (RFC 1847) in one
// pass for a PKCS7SignatureVerifier. The first part's lines go to the
// caller's content receiver while the digests that the micalg parameter
// names are computed over its canonical form (SignatureSplitter); every
// later part is read as an entity and, when it is a PKCS#7 signature, added
// to the verifier; at the message's end the verifier checks every signature
// against those digests. Applying a signature policy is the caller's step.
//
// A message of any other media type throws NotASignedMessage at the end of
// its header block. Without micalg no digest is computed, so no signer can
// verify. Nothing is allocated per message beyond what the stages
// allocate themselves.
#pragma once

#include <cstdint>

#include "base/pipeline/line_receiver.h"
#include "crypto/verify/hash_set.h"
#include "crypto/mime/content_type_receiver.h"
#include "crypto/mime/message_maker.h"
#include "crypto/mime/message_receiver.h"
#include "crypto/mime/multipart_splitter.h"
#include "crypto/mime/signature_maker.h"
#include "crypto/mime/signature_splitter.h"
#include "crypto/mime/structured_field_maker.h"
#include "crypto/verify/pkcs7_signature_verifier.h"

class SignedMessageMaker : public MessageReceiver {
 public:
  SignedMessageMaker() noexcept = default;
  SignedMessageMaker(const SignedMessageMaker&) = delete;
  SignedMessageMaker& operator=(const SignedMessageMaker&) = delete;

  SignedMessageMaker& Bind(LineReceiver* content, PKCS7SignatureVerifier* verifier) noexcept {
    content_ = content;
    verifier_ = verifier;
    return *this;
  }

  // Clears the verifier; the Content-Type becomes text/plain.
  void Begin(std::uint64_t offset) override;
  // Only the Content-Type of the message is read.
  DataReceiver& HeaderField(std::uint64_t fieldStart, const char* nameBegin,
                            const char* nameEnd) override;
  void EndOfField(std::uint64_t offset) override;
  // Throws NotASignedMessage unless the message is multipart/signed.
  LineReceiver& EndOfHeaders(std::uint64_t bodyStart) override;
  // The verifier checks the signatures against the digests.
  void End(std::uint64_t offset) override;

  // The digests of the first part, finished when it ended.
  HashSet& Digests() noexcept { return digests_; }
  // Where the first part lies in the stream.
  const SignatureSplitter& Splitter() const noexcept { return splitter_; }

 private:
  PKCS7SignatureVerifier* verifier_ = nullptr;
  LineReceiver* content_ = nullptr;
  ContentTypeReceiver contentType_;
  StructuredFieldMaker contentTypeTokens_;
  HashSet digests_;
  SignatureMaker signature_;
  MessageMaker signatureEntity_;
  SignatureSplitter splitter_;
  MultipartSplitter parts_;
};
