/*
 * Returns a view of a static table, so the span stays valid after return.
 */
#include "crypto/openssl/crypto_exception_translators.h"

#include "crypto/openssl/openssl_errors.h"

std::span<const ExceptionTranslator> CryptoStartUpExceptionTranslators() {
  static constexpr ExceptionTranslator kTranslators[] = {
      &TranslateException<PKCS7SignatureVerifyFailed>,
  };
  return kTranslators;
}
