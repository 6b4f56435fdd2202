#include "crypto/x509/site_chain_levels.h"

namespace SiteCertificate {

namespace {

// Element n - fromTop of the chain, or null.
X509* Level(STACK_OF(X509) * chain, int fromTop) {
  if (chain == nullptr) return nullptr;
  const int index = sk_X509_num(chain) - fromTop;
  return index < 0 ? nullptr : sk_X509_value(chain, index);
}

}  // namespace

X509* SiteCertificateOf(STACK_OF(X509) * chain) { return Level(chain, 3); }
X509* RegistrarOf(STACK_OF(X509) * chain) { return Level(chain, 2); }
X509* RootOf(STACK_OF(X509) * chain) { return Level(chain, 1); }

}  // namespace SiteCertificate
