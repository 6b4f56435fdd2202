#include "crypto/x509/certificate_trusted_for_host.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>

#include "base/errors/resource_shortage.h"
#include "crypto/x509/certificate_host_name.h"
#include "crypto/openssl/openssl_errors.h"
#include "crypto/openssl/openssl_holders.h"
#include "crypto/openssl/openssl_error_queue.h"
#include "crypto/openssl/resource_shortage_check.h"
#include "win32/environment.h"
#include "win32/error_codes.h"

namespace Windows {

namespace {

struct StoreContextFree {
  void operator()(X509_STORE_CTX* context) const noexcept { X509_STORE_CTX_free(context); }
};

// The value of the environment variable, else the fallback: where OpenSSL
// looks for the system's certificates.
std::string DefaultPlace(const char* variable, const char* fallback) {
  std::string value;
  return win32::ReadEnvironmentVariable(variable, value) ? value : fallback;
}

CopiedUString<UTF8> Described(const char* head, const std::string& place) {
  CopiedUString<UTF8> text{UTextRange<UTF8>(head)};
  text += UTextRange<UTF8>(" \"");
  text += UTextRange<UTF8>(std::string_view(place));
  text += UTextRange<UTF8>("\"");
  return text;
}

CopiedUString<UTF8> CertificateFileText() {
  return Described("the trusted certificates in",
                   DefaultPlace(X509_get_default_cert_file_env(), X509_get_default_cert_file()));
}

CopiedUString<UTF8> CertificateFolderText() {
  return Described("the trusted certificates in",
                   DefaultPlace(X509_get_default_cert_dir_env(), X509_get_default_cert_dir()));
}

X509_LOOKUP* AddLookup(X509_STORE* store, X509_LOOKUP_METHOD* method,
                       const UTextRange<UTF8>& what) {
  X509_LOOKUP* lookup = X509_STORE_add_lookup(store, method);
  if (lookup == nullptr) throw ResourceShortage(what, win32::ERROR_NOT_ENOUGH_MEMORY);
  return lookup;
}

// The system's certificates, as X509_STORE_set_default_paths adds them (the
// file, the hashed folder, the default store), except that the file not
// opened for want of descriptors or memory raises ResourceShortage instead
// of counting as empty. A file that is absent or cannot be read adds nothing,
// as before. Each load is judged by what it queued itself, codes queued
// before it kept aside.
void AddSystemCertificates(X509_STORE* store) {
  const CopiedUString<UTF8> file = CertificateFileText();
  X509_LOOKUP* lookup = AddLookup(store, X509_LOOKUP_file(), file.Text());
  {
    const OpenSSL::ErrorQueueAside earlier;
    if (X509_LOOKUP_load_file(lookup, nullptr, X509_FILETYPE_DEFAULT) != 1) {
      OpenSSL::ThrowIfQueueShowsShortage(file.Text());
    }
  }
  const CopiedUString<UTF8> folder = CertificateFolderText();
  lookup = AddLookup(store, X509_LOOKUP_hash_dir(), folder.Text());
  {
    const OpenSSL::ErrorQueueAside earlier;
    if (X509_LOOKUP_add_dir(lookup, nullptr, X509_FILETYPE_DEFAULT) != 1) {
      OpenSSL::ThrowIfQueueShowsShortage(folder.Text());
    }
  }
  lookup = AddLookup(store, X509_LOOKUP_store(), folder.Text());
  const OpenSSL::ErrorQueueAside earlier;  // what the default store queues is dropped
  X509_LOOKUP_add_store(lookup, nullptr);
}

}  // namespace

bool IsCertificateTrustedForHost(X509* certificate, STACK_OF(X509) * presented,
                                 const UTextRange<UTF8>& host, int securityLevel) {
  if (certificate == nullptr || host.IsEmpty()) return false;
  // The answer is the result; what a failed verification queues is dropped.
  const OpenSSL::ErrorQueueScope scope;
  OpenSSL::X509StorePtr store(X509_STORE_new());
  if (!store) throw NewX509_STORE_Failed();
  AddSystemCertificates(store.Get());
  std::unique_ptr<X509_STORE_CTX, StoreContextFree> context(X509_STORE_CTX_new());
  if (!context) throw X509_STORE_CTX_new_Failed();
  if (X509_STORE_CTX_init(context.get(), store.Get(), certificate, presented) != 1) return false;
  X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context.get());
  X509_VERIFY_PARAM_set_auth_level(parameters, securityLevel);
  if (X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER) != 1) return false;
  if (!OpenSSL::SetExpectedHost(parameters, certificate, host)) return false;
  const OpenSSL::ErrorQueueAside earlier;
  if (X509_verify_cert(context.get()) == 1) return true;
  // The folder's certificates are opened while the chain is built: one that
  // could not be opened for want of descriptors or memory leaves the answer
  // unknown.
  OpenSSL::ThrowIfQueueShowsShortage(CertificateFolderText().Text());
  return false;
}

}  // namespace Windows
