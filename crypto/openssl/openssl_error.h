// OpenSSLError: the base of the exceptions that the OpenSSL wrappers throw.
//
// A wrapper throws a default-constructed instance the moment its call fails.
// Making it takes every code off the calling thread's OpenSSL error queue
// (crypto/openssl_error_queue.h), so that the failure's codes travel with the
// exception, caught or not, and nothing is left for a later, unrelated
// failure to report. The text is made from those codes when first asked
// for: their reason texts joined by "; ", then " (", the type name and ")";
// with no code, the type name alone. A wrapper that knows more than the codes
// say (which file, and why) gives it as a detail, which then leads the text.
// `what` keeps the text; copies carry the codes, the detail and any text
// already made.
#pragma once

#include <memory>
#include <string>

#include "base/strings/copied_ustring.h"
#include "base/strings/debuggable_exception.h"
#include "crypto/openssl/openssl_error_queue.h"

class OpenSSLError : public DebuggableException {
 public:
  OpenSSLError() noexcept;
  // Takes the queued codes too; the detail leads the text.
  explicit OpenSSLError(std::string detail) noexcept;
  OpenSSLError(const OpenSSLError& other);
  OpenSSLError& operator=(const OpenSSLError& other);
  ~OpenSSLError() override;

  // The text in the ANSI code page, made on the first call and kept.
  const char* what() const noexcept override;
  // The text of `what` as UTF-8, converted again on every call; the type
  // name when the conversion fails.
  UTextRange<UTF8> Message() const override;
  OXL_EXCEPTION_TYPE_NAME("OpenSSLError")

 private:
  OpenSSL::QueuedErrors codes_;
  std::string detail_;
  mutable std::unique_ptr<std::string> narrow_;
  mutable CopiedUString<UTF8> message_;
};

// Declares a wrapper exception: a class derived from OpenSSLError that adds
// nothing but its name.
#define OXL_OPENSSL_ERROR(Name)              \
  class Name : public OpenSSLError {         \
   public:                                   \
    using OpenSSLError::OpenSSLError;        \
    OXL_EXCEPTION_TYPE_NAME(#Name)           \
  }

namespace OpenSSL {

// The reason text of one error code: OpenSSL's, or "Error reason string is
// null, code = <code>.\n" when OpenSSL has none.
std::string ReasonText(unsigned long code);

}  // namespace OpenSSL
