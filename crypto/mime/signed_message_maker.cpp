/*
 * Runs one pass in which the header block configures the chain and the body flows through it.
 * EndOfHeaders wires the stages, and End checks the collected signatures. The digests must be
 * chosen before the first content byte, because they are computed as the bytes pass.
 */
#include "crypto/mime/signed_message_maker.h"

#include <string_view>

#include "base/pipeline/ignore_receivers.h"
#include "crypto/mime/media_codes.h"
#include "crypto/mime/not_a_signed_message.h"

void SignedMessageMaker::Begin(std::uint64_t) {
  verifier_->Clear();
  contentType_.Reset(kMediaTextPlain);
}

DataReceiver& SignedMessageMaker::HeaderField(std::uint64_t, const char* nameBegin,
                                              const char* nameEnd) {
  const std::string_view name(nameBegin, static_cast<std::size_t>(nameEnd - nameBegin));
  if (name == "content-type") return contentTypeTokens_.SetReceiver(&contentType_);
  return IgnoreDataReceiver::Instance();
}

void SignedMessageMaker::EndOfField(std::uint64_t) {}

LineReceiver& SignedMessageMaker::EndOfHeaders(std::uint64_t) {
  // Thrown before the stages are bound, so a message of another type sends nothing to the content
  // receiver.
  if (contentType_.MediaCode() != kMediaMultipartSigned) throw NotASignedMessage();
  signature_.Bind(verifier_);
  signatureEntity_.SetReceiver(&signature_);
  digests_.Assign(contentType_.Micalg());
  splitter_.Bind(content_, &digests_, &signatureEntity_);
  // The protocol parameter is not checked: each signature part is known by
  // its own Content-Type.
  return parts_.Attach(&splitter_, contentType_.Boundary());
}

void SignedMessageMaker::End(std::uint64_t) { verifier_->VerifySignatures(digests_); }
