// MultipartSignedReceiver: the consumer of a multipart/signed message (RFC
// 1847) split by MultipartSignedSplitter into its content and its
// signatures, without any verification. The base ignores everything.
//
// MultipartSignedSignatureIgnorer hands the content to one line receiver
// and ignores the signatures.
#pragma once

#include "base/pipeline/line_receiver.h"
#include "crypto/x509/hash_algorithm_names.h"

class MultipartSignedReceiver {
 public:
  virtual ~MultipartSignedReceiver();

  virtual void Begin();
  // The receiver of the first part; `micalg` holds the digests the message
  // names.
  virtual LineReceiver& Content(DigestNIDSet micalg);
  // The receiver of one later part.
  virtual LineReceiver& Signature();
  virtual void End();
};

class MultipartSignedSignatureIgnorer : public MultipartSignedReceiver {
 public:
  explicit MultipartSignedSignatureIgnorer(LineReceiver* content) noexcept : content_(content) {}

  LineReceiver& Content(DigestNIDSet micalg) override;

 private:
  LineReceiver* content_;
};
