/* A provider module that loads and offers nothing: it stands in for
   OpenSSL's FIPS provider, which the system does not ship, so that the
   tests can follow the crypto set-up's success path in FIPS mode. */
#include <openssl/core.h>
#include <openssl/core_dispatch.h>

static const OSSL_DISPATCH kNothing[] = {{0, NULL}};

int OSSL_provider_init(const OSSL_CORE_HANDLE* handle, const OSSL_DISPATCH* in,
                       const OSSL_DISPATCH** out, void** context) {
  (void)in;
  *out = kNothing;
  *context = (void*)handle;
  return 1;
}
