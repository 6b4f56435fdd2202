// MultipartSignedSplitter: splits a multipart/signed message (RFC 1847) into
// its content (the first part) and its signatures (every later part) for a
// MultipartSignedReceiver, computing no digest and verifying nothing: the
// road on which a masthead is read before the cryptography is set up.
//
// A message of any other media type throws NotASignedMessage at the end of
// its header block.
#pragma once

#include <cstdint>

#include "crypto/x509/hash_algorithm_names.h"
#include "crypto/mime/content_type_receiver.h"
#include "crypto/mime/message_receiver.h"
#include "crypto/mime/multipart_maker.h"
#include "crypto/mime/multipart_receiver.h"
#include "crypto/mime/multipart_signed_receiver.h"
#include "crypto/mime/structured_field_maker.h"

// Routes the parts of the body: the first to the receiver's Content, each
// later one to its Signature.
class MultipartSignedMaker : public MultipartReceiver {
 public:
  MultipartSignedMaker& Bind(MultipartSignedReceiver* target, const DigestNIDSet& micalg) {
    target_ = target;
    micalg_ = micalg;
    return *this;
  }

  void Begin(std::uint64_t offset) override;
  LineReceiver& Part(std::uint64_t start) override;
  void EndPart(std::uint64_t end) override;
  void End(std::uint64_t total) override;

 private:
  MultipartSignedReceiver* target_ = nullptr;
  DigestNIDSet micalg_;
  bool inFirst_ = false;
};

class MultipartSignedSplitter : public MessageReceiver {
 public:
  MultipartSignedSplitter() noexcept = default;
  MultipartSignedSplitter(const MultipartSignedSplitter&) = delete;
  MultipartSignedSplitter& operator=(const MultipartSignedSplitter&) = delete;

  MultipartSignedSplitter& SetReceiver(MultipartSignedReceiver* target) noexcept {
    target_ = target;
    return *this;
  }

  void Begin(std::uint64_t offset) override;
  // Only the Content-Type of the message is read.
  DataReceiver& HeaderField(std::uint64_t fieldStart, const char* nameBegin,
                            const char* nameEnd) override;
  void EndOfField(std::uint64_t offset) override;
  LineReceiver& EndOfHeaders(std::uint64_t bodyStart) override;
  void End(std::uint64_t offset) override;

 private:
  MultipartSignedReceiver* target_ = nullptr;
  ContentTypeReceiver contentType_;
  StructuredFieldMaker contentTypeTokens_;
  MultipartSignedMaker parts_;
  MultipartMaker splitter_;
};
