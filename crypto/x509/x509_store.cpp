/*
 * Creates trust stores and adds certificates to them, with a lookup by content that lets a caller
 * avoid adding one twice.
 */
#include "crypto/x509/x509_store.h"

#include <memory>

#include "crypto/openssl/openssl_errors.h"

namespace OpenSSL {
namespace {

struct X509ObjectFree {
  void operator()(X509_OBJECT* object) const noexcept { X509_OBJECT_free(object); }
};

}  // namespace

X509StorePtr& NewX509Store(X509StorePtr& out) {
  X509_STORE* store = X509_STORE_new();
  if (store == nullptr) throw NewX509_STORE_Failed();
  out.Reset(store);
  return out;
}

void AddToX509Store(X509_STORE* store, X509* certificate) {
  if (X509_STORE_add_cert(store, certificate) == 0) throw AddToX509_STORE_Failed();
}

bool X509StoreContains(X509_STORE* store, X509* certificate) {
  std::unique_ptr<X509_OBJECT, X509ObjectFree> object(X509_OBJECT_new());
  if (!object) throw NewX509_OBJECT_Failed();
  // The search object takes its own reference to the certificate, which X509ObjectFree drops again
  // on every way out.
  X509_OBJECT_set1_X509(object.get(), certificate);
  // The match goes by content, so a separate copy of a stored certificate counts as present. The
  // object found still belongs to the store and is not freed.
  return X509_OBJECT_retrieve_match(X509_STORE_get0_objects(store), object.get()) != nullptr;
}

void AddToX509StoreUnlessPresent(X509_STORE* store, X509* certificate) {
  if (!X509StoreContains(store, certificate)) AddToX509Store(store, certificate);
}

}  // namespace OpenSSL
