// The exceptions of a failed chain verification: X509VerifyError<N> for
// each of 32 verification error codes of OpenSSL 3, X509VerifyGenericError
// with the code for every other (24, the issuer's missing public key,
// included). The text is the type name, e.g. "class X509VerifyError<10>";
// no OpenSSL error queue is read.
#pragma once

#include <cstdint>

#include "base/strings/debuggable_exception.h"

// The codes that have a class of their own.
#define OXL_X509_VERIFY_ERROR_CODES(X)                                                      \
  X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) \
  X(18) X(19) X(20) X(21) X(22) X(23) X(25) X(26) X(27) X(28) X(29) X(30) X(31) X(32)     \
  X(50) X(79)

class X509VerifyGenericError : public DebuggableException {
 public:
  explicit X509VerifyGenericError(std::int32_t code) noexcept : Code(code) {}
  OXL_EXCEPTION_TYPE_NAME("X509VerifyGenericError")

  // OpenSSL's verification error code.
  std::int32_t Code;
};

template <int N>
class X509VerifyError : public X509VerifyGenericError {
 public:
  X509VerifyError() noexcept : X509VerifyGenericError(N) {}
  const char* TypeName() const noexcept override;
};

#define OXL_DECLARE_X509_VERIFY_ERROR(N) \
  template <>                            \
  const char* X509VerifyError<N>::TypeName() const noexcept;
OXL_X509_VERIFY_ERROR_CODES(OXL_DECLARE_X509_VERIFY_ERROR)
#undef OXL_DECLARE_X509_VERIFY_ERROR

// Throws X509VerifyError<code> when the code has a class, else
// X509VerifyGenericError(code).
[[noreturn]] void ThrowX509VerifyError(std::int32_t code);
