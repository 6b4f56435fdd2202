/*
 * Reads the header block for its Content-Type, then hands the body to a multipart stage whose
 * parts are routed by one flag. EndOfHeaders links the two halves: the parsed field supplies the
 * media type, the digests and the boundary.
 */
#include "crypto/mime/multipart_signed_splitter.h"

#include <string_view>

#include "base/pipeline/ignore_receivers.h"
#include "crypto/mime/media_codes.h"
#include "crypto/mime/not_a_signed_message.h"

void MultipartSignedMaker::Begin(std::uint64_t) {
  inFirst_ = true;
  target_->Begin();
}

LineReceiver& MultipartSignedMaker::Part(std::uint64_t) {
  return inFirst_ ? target_->Content(micalg_) : target_->Signature();
}

// Cleared at the first part's end, so every later Part call answers Signature.
void MultipartSignedMaker::EndPart(std::uint64_t) { inFirst_ = false; }

void MultipartSignedMaker::End(std::uint64_t) { target_->End(); }

void MultipartSignedSplitter::Begin(std::uint64_t) { contentType_.Reset(kMediaTextPlain); }

DataReceiver& MultipartSignedSplitter::HeaderField(std::uint64_t, const char* nameBegin,
                                                   const char* nameEnd) {
  const std::string_view name(nameBegin, static_cast<std::size_t>(nameEnd - nameBegin));
  // The comparison is exact, so the name must arrive in lower case.
  if (name == "content-type") return contentTypeTokens_.SetReceiver(&contentType_);
  return IgnoreDataReceiver::Instance();
}

void MultipartSignedSplitter::EndOfField(std::uint64_t) {}

LineReceiver& MultipartSignedSplitter::EndOfHeaders(std::uint64_t) {
  // Without a Content-Type field the text/plain set by Begin still stands, and the message is
  // refused here too.
  if (contentType_.MediaCode() != kMediaMultipartSigned) throw NotASignedMessage();
  parts_.Bind(target_, contentType_.Micalg());
  return splitter_.Attach(contentType_.Boundary(), &parts_);
}

void MultipartSignedSplitter::End(std::uint64_t) {}
