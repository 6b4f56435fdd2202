/*
 * Builds the texts of the verifier's failures, on demand for NoAuthorizedSignature. Its message
 * and narrow text are cached in a record shared by copies of the exception, so text built through
 * one copy serves the others.
 */
#include "crypto/verify/signature_verification_errors.h"

#include "base/errors/utf_conversions.h"

namespace {

std::string RefusalText(const UTextRange<UTF8>& digestName) {
  return "Digest Algorithm \"" + std::string(digestName.begin(), digestName.end()) +
         "\" not allowed or invalid";
}

}  // namespace

NoAuthorizedSignature::NoAuthorizedSignature(std::unique_ptr<CaughtException> cause) {
  record_->cause = std::move(cause);
}

UTextRange<UTF8> NoAuthorizedSignature::Message() const {
  // An empty message means not built yet; the type name makes it non-empty, so later calls skip
  // this block.
  if (record_->message.IsEmpty()) {
    record_->message.Append(UTextRange<UTF8>(TypeName()));
    if (record_->cause != nullptr) {
      record_->message.Append(UTextRange<UTF8>(" ("));
      record_->message.Append(record_->cause->Message());
      record_->message.Append(UTextRange<UTF8>(")"));
    }
  }
  return record_->message.Text();
}

const char* NoAuthorizedSignature::what() const noexcept {
  if (record_->narrowBuilt) return record_->narrow.c_str();
  try {
    record_->narrow = UTF8ToAnsiStdString(Message());
    // Set only after the conversion succeeds, so a failed one is tried again on the next call.
    record_->narrowBuilt = true;
    return record_->narrow.c_str();
  } catch (...) {
    return TypeName();
  }
}

NoAuthorizedDigestAlgorithm::NoAuthorizedDigestAlgorithm(const UTextRange<UTF8>& digestName)
    : ExceptionPL(UTextRange<UTF8>(std::string_view(RefusalText(digestName)))) {}
