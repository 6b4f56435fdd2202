// The failures that the PKCS#7 signature verifier reports when no signer is
// accepted, and the digest refusal that it keeps for that report.
#pragma once

#include <memory>
#include <string>

#include "base/errors/caught_exception.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/debuggable_exception.h"
#include "base/errors/exception_pl.h"

// No signer was accepted. The message is the class name, followed, when
// the failure that was kept last is attached as the cause, by " (", the
// cause's message and ")": "class NoAuthorizedSignature (class
// CertificateRevoked)". Copies share the cause.
class NoAuthorizedSignature : public DebuggableException {
 public:
  NoAuthorizedSignature() = default;
  explicit NoAuthorizedSignature(std::unique_ptr<CaughtException> cause);

  // The message converted to the ANSI code page once and kept; the class
  // name when that fails.
  const char* what() const noexcept override;
  UTextRange<UTF8> Message() const override;
  OXL_EXCEPTION_TYPE_NAME("NoAuthorizedSignature")

  // The kept failure, or null.
  const CaughtException* Cause() const noexcept { return record_ ? record_->cause.get() : nullptr; }

 private:
  struct Record {
    std::unique_ptr<CaughtException> cause;
    CopiedUString<UTF8> message;
    std::string narrow;
    bool narrowBuilt = false;
  };
  std::shared_ptr<Record> record_ = std::make_shared<Record>();
};

// No signer's signature verified; never has a cause.
class NoVerifiedSignature : public NoAuthorizedSignature {
 public:
  OXL_EXCEPTION_TYPE_NAME("NoVerifiedSignature")
};

// A signer's digest is not allowed: "Digest Algorithm "<name>" not allowed
// or invalid". Only kept as the verifier's failure, never thrown there.
class NoAuthorizedDigestAlgorithm : public ExceptionPL {
 public:
  explicit NoAuthorizedDigestAlgorithm(const UTextRange<UTF8>& digestName);
  const char* what() const noexcept override { return TypeName(); }
  OXL_EXCEPTION_TYPE_NAME("NoAuthorizedDigestAlgorithm")
};
