/*
 * Turns an OpenSSL verification code into its exception, with the type names and the switch cases
 * generated from one code list so that they stay in step.
 */
#include "crypto/verify/x509_verify_errors.h"

#define OXL_DEFINE_X509_VERIFY_ERROR(N)                                 \
  template <>                                                           \
  const char* X509VerifyError<N>::TypeName() const noexcept {           \
    return "class X509VerifyError<" #N ">";                             \
  }
OXL_X509_VERIFY_ERROR_CODES(OXL_DEFINE_X509_VERIFY_ERROR)
#undef OXL_DEFINE_X509_VERIFY_ERROR

void ThrowX509VerifyError(std::int32_t code) {
  // Code 10 throws X509VerifyError<10>; code 24 is not in the list and reaches the default.
  switch (code) {
#define OXL_THROW_X509_VERIFY_ERROR(N) \
  case N:                              \
    throw X509VerifyError<N>();
    OXL_X509_VERIFY_ERROR_CODES(OXL_THROW_X509_VERIFY_ERROR)
#undef OXL_THROW_X509_VERIFY_ERROR
    default:
      throw X509VerifyGenericError(code);
  }
}
