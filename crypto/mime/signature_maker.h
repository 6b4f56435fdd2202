// SignatureMaker: reads one part in signature position of a multipart/signed
// body (RFC 1847). A part of type application/pkcs7-signature (or its x-
// alias) is decoded by its Content-Transfer-Encoding into a
// PKCS7SignatureMaker; the body of any other part is ignored.
#pragma once

#include <cstdint>

#include "base/pipeline/buffer_filler.h"
#include "crypto/mime/content_type_receiver.h"
#include "crypto/mime/fixed_value_buffer.h"
#include "crypto/mime/message_receiver.h"
#include "crypto/mime/pkcs7_signature_maker.h"
#include "crypto/mime/quoted_printable_line_maker.h"
#include "crypto/mime/structured_field_maker.h"
#include "crypto/verify/pkcs7_signature_verifier.h"

class SignatureMaker : public MessageReceiver {
 public:
  SignatureMaker() noexcept = default;
  SignatureMaker(const SignatureMaker&) = delete;
  SignatureMaker& operator=(const SignatureMaker&) = delete;

  SignatureMaker& Bind(PKCS7SignatureVerifier* verifier) noexcept {
    verifier_ = verifier;
    return *this;
  }

  // Content-Type back to text/plain, the encoding emptied.
  void Begin(std::uint64_t offset) override;
  DataReceiver& HeaderField(std::uint64_t fieldStart, const char* nameBegin,
                            const char* nameEnd) override;
  void EndOfField(std::uint64_t offset) override;
  LineReceiver& EndOfHeaders(std::uint64_t bodyStart) override;
  void End(std::uint64_t offset) override;

  // Longer encoding names are cut.
  static constexpr std::size_t kEncodingSize = 32;

 private:
  PKCS7SignatureVerifier* verifier_ = nullptr;
  ContentTypeReceiver contentType_;
  StructuredFieldMaker contentTypeTokens_;
  FixedValueBuffer<kEncodingSize> encoding_;
  BufferFiller encodingFiller_;
  PKCS7SignatureMaker signature_;
  QuotedPrintableLineMaker decoder_;
};
