/*
 * Attaches a heap copy of a URL to a TLS context and finds it again during verification, going
 * from the store context to its connection and on to that connection's context. Both directions
 * share one ex-data index.
 */
#include "http/tls_connection_url.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace {

// OpenSSL calls this when a context is freed; a context that never got a URL passes null, which
// delete accepts.
void FreeURL(void*, void* url, CRYPTO_EX_DATA*, int, long, void*) {
  delete static_cast<std::string*>(url);
}

// The context's slot for the URL; -1 when OpenSSL gave none.
int URLIndex() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, &FreeURL);
  return index;
}

}  // namespace

void KeepTLSConnectionURL(SSL_CTX* context, const std::string& url) {
  const int index = URLIndex();
  if (index < 0) return;
  auto* kept = static_cast<std::string*>(SSL_CTX_get_ex_data(context, index));
  auto* copy = new std::string(url);
  // The earlier copy is deleted only after the new one is stored, so a failure leaves the context
  // with its earlier URL.
  if (SSL_CTX_set_ex_data(context, index, copy) != 1) {
    delete copy;
    return;
  }
  delete kept;
}

std::string TLSConnectionURL(X509_STORE_CTX* storeContext) {
  const int index = URLIndex();
  const auto* connection = static_cast<const SSL*>(
      X509_STORE_CTX_get_ex_data(storeContext, SSL_get_ex_data_X509_STORE_CTX_idx()));
  if (index < 0 || connection == nullptr) return std::string();
  const auto* url = static_cast<const std::string*>(
      SSL_CTX_get_ex_data(SSL_get_SSL_CTX(connection), index));
  return url == nullptr ? std::string() : *url;
}
