// NotASignedMessage: a message read as multipart/signed (RFC 1847) has
// another media type. It counts as a message without a verified signature.
#pragma once

#include "crypto/verify/signature_verification_errors.h"

class NotASignedMessage : public NoVerifiedSignature {
 public:
  OXL_EXCEPTION_TYPE_NAME("NotASignedMessage")
};
