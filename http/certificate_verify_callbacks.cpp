/*
 * Decides during a TLS handshake whether the server's certificate chain is accepted.
 * OCSPVerifyCallback takes a revocation status from the cache or from CheckChain, and only a chain
 * that is not revoked goes on to the settings' callback through Forward, or else to OpenSSL's own
 * check. The outcome travels to the sender beside the return value, in two thread-local values: a
 * rejection flag and a kept shortage. The sender must therefore read them on the thread that ran
 * the handshake.
 */
#include "http/certificate_verify_callbacks.h"

#include <exception>
#include <memory>
#include <string>

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "base/errors/current_exception_text.h"
#include "base/errors/exception_pl.h"
#include "base/errors/resource_shortage.h"
#include "crypto/x509/x509_store.h"
#include "crypto/openssl/openssl_error_queue.h"
#include "http/http_request_settings.h"
#include "http/ocsp_cache.h"
#include "http/ocsp_status_check.h"
#include "base/log/log_message.h"

namespace {

bool& Rejected() {
  thread_local bool rejected = false;
  return rejected;
}

// Notes a rejection where it fails the handshake: with SSL_VERIFY_NONE,
// OpenSSL goes on and libcurl does not look at the outcome.
void NoteRejection(X509_STORE_CTX* storeContext) {
  const auto* connection = static_cast<const SSL*>(
      X509_STORE_CTX_get_ex_data(storeContext, SSL_get_ex_data_X509_STORE_CTX_idx()));
  if (connection == nullptr || (SSL_get_verify_mode(connection) & SSL_VERIFY_PEER) != 0) {
    Rejected() = true;
  }
}

int Reject(X509_STORE_CTX* storeContext) {
  X509_STORE_CTX_set_error(storeContext, X509_V_ERR_CERT_REJECTED);
  NoteRejection(storeContext);
  return 0;
}

int Accept(X509_STORE_CTX* storeContext) {
  X509_STORE_CTX_set_error(storeContext, X509_V_OK);
  return 1;
}

// The shortage the calling thread's latest verification met, for the sender.
std::exception_ptr& KeptShortage() {
  thread_local std::exception_ptr kept;
  return kept;
}

// The settings' callback decides; a failure inside it rejects, and a
// shortage is kept to be raised in place of the rejection.
int Forward(X509_STORE_CTX* storeContext, const HTTPRequestSettings& settings) {
  KeptShortage() = nullptr;
  try {
    // Exceptions end here because the caller is OpenSSL's C code, which they must not cross. A
    // plain false falls through to the Reject below.
    if (settings.m_verifyCallback(storeContext, settings.m_verifyContext)) return Accept(storeContext);
  } catch (const ResourceShortage&) {
    KeptShortage() = std::current_exception();
  } catch (...) {
  }
  return Reject(storeContext);
}

// Releases one reference per certificate along with the stack, so whatever is pushed on such a
// chain must bring a reference of its own.
struct ChainFree {
  void operator()(STACK_OF(X509)* chain) const noexcept { sk_X509_pop_free(chain, X509_free); }
};
struct CertificateFree {
  void operator()(X509* certificate) const noexcept { X509_free(certificate); }
};

[[noreturn]] void Fail(const char* head, const std::string& server) {
  // Thrown inside CheckChain's try block, so it ends as a log entry and the status kUnknown, not
  // as an exception in the handshake.
  throw ExceptionPL(UTextRange<UTF8>(std::string_view(RevocationSubject(head, server, false))));
}

// Takes a reference rather than duplicating the certificate; the chain's ChainFree gives it back.
X509* Copy(X509* certificate) {
  X509_up_ref(certificate);
  return certificate;
}

// Asks the responders of the chain's certificates, the server's first; the
// answers' validity periods narrow period.
std::int32_t CheckChain(X509_STORE_CTX* storeContext, X509* leaf, const HTTPRequestSettings& s,
                        const std::string& server, OCSPCache::Period& period) {
  std::unique_ptr<STACK_OF(X509), ChainFree> chain;
  try {
    OpenSSL::X509StorePtr ocspStore;
    OpenSSL::NewX509Store(ocspStore);
    STACK_OF(X509)* untrusted = X509_STORE_CTX_get0_untrusted(storeContext);
    if (untrusted == nullptr) Fail("Unable to get the untrusted chain from", server);
    chain.reset(sk_X509_new_null());
    if (chain == nullptr) Fail("Unable to allocate a new chain for", server);
    // The chain has to begin with the server's certificate. With leaf L and intermediate I, the
    // untrusted lists [I] and [L, I] both give the chain [L, I].
    if (sk_X509_num(untrusted) == 0 || X509_cmp(sk_X509_value(untrusted, 0), leaf) != 0) {
      sk_X509_push(chain.get(), Copy(leaf));
    }
    for (int i = 0; i < sk_X509_num(untrusted); ++i) {
      X509* certificate = sk_X509_value(untrusted, i);
      // X509_STORE_add_cert takes its own reference, while sk_X509_push does not; only the push
      // needs Copy.
      if (X509_cmp(certificate, leaf) != 0) X509_STORE_add_cert(ocspStore.Get(), certificate);
      sk_X509_push(chain.get(), Copy(certificate));
    }
    const int count = sk_X509_num(chain.get());
    if (count > 0) {
      X509* last = sk_X509_value(chain.get(), count - 1);
      // A last certificate whose issuer differs from its subject is not a root, so its issuer is
      // looked up and appended. root is pushed without Copy: the chain takes over the reference
      // and releases it.
      if (X509_NAME_cmp(X509_get_issuer_name(last), X509_get_subject_name(last)) != 0) {
        X509* root = FindRootCertificate(storeContext, X509_get_issuer_name(last), server);
        sk_X509_push(chain.get(), root);
        X509_STORE_add_cert(ocspStore.Get(), root);
      }
    }
    // A check needs the certificate and its issuer, so a chain of one cannot be asked about and
    // ends as kUnknown.
    if (sk_X509_num(chain.get()) <= 1) {
      throw ExceptionPL(UTextRange<UTF8>(std::string_view("Invalid certificate chain for " + server)));
    }
    std::int32_t status = OCSPCache::kNotRevoked;
    bool intermediate = false;
    while (sk_X509_num(chain.get()) >= 2) {
      X509* first = sk_X509_value(chain.get(), 0);
      // A negative index means the extension is absent. Such a certificate names no responder, so
      // it counts as not revoked and the walk goes on to its issuer.
      if (X509_get_ext_by_NID(first, NID_info_access, -1) >= 0) {
        status = CheckOCSPStatus(first, sk_X509_value(chain.get(), 1), chain.get(), ocspStore.Get(),
                                 server, intermediate, s.m_connectTimeout, period);
      } else {
        status = OCSPCache::kNotRevoked;
        OXL_LOG("debug") << "No Authority Information Access extension defined in "
                         << (intermediate ? "an intermediate" : "the server")
                         << " certificate of HTTP server " << server
                         << "; considering as not revoked.";
      }
      // The shift hands the chain's reference to done, which frees it at the end of the round;
      // first must not be used after that.
      const std::unique_ptr<X509, CertificateFree> done(sk_X509_shift(chain.get()));
      if (status != OCSPCache::kNotRevoked) {
        OXL_LOG("critical") << RevocationSubject(
            status == OCSPCache::kRevoked ? "Got revoked status for" : "Got unknown revocation status for",
            server, intermediate);
        // The first certificate that is revoked or unknown settles the whole chain; its issuers
        // are not asked about.
        break;
      }
      intermediate = true;
    }
    return status;
  } catch (...) {
    if (IsLogEnabled("critical")) {
      const CopiedUString<UTF8> text = CurrentExceptionText();
      LogMessage("critical", UTextRange<UTF8>()).Stream()
          << "Error checking for revocation: " << std::string(text.begin(), text.end());
    }
    // Any failure counts as unknown, which OCSPVerifyCallback turns into a rejection.
    return OCSPCache::kUnknown;
  }
}

}  // namespace

bool VerifyRejected() noexcept { return Rejected(); }

void ForgetVerifyRejection() noexcept { Rejected() = false; }

void RethrowVerifyShortage() {
  // The slot is emptied before the rethrow, so one shortage is raised once only.
  std::exception_ptr kept = std::move(KeptShortage());
  KeptShortage() = nullptr;
  if (kept) std::rethrow_exception(kept);
}

// Both callbacks leave OpenSSL's error queue as they found it: what the
// checks queue would otherwise be reported by libcurl in place of the
// rejected certificate (a connect error, 35, instead of 60).
int ForwardVerifyCallback(X509_STORE_CTX* storeContext, void* settings) {
  const OpenSSL::ErrorQueueScope scope;
  return Forward(storeContext, *static_cast<const HTTPRequestSettings*>(settings));
}

// Does not go through Reject, so the specific error that X509_verify_cert left on the store
// context stays there. A negative result, an error in the check itself, rejects just as 0 does.
int OpenSSLVerifyCallback(X509_STORE_CTX* storeContext, void*) {
  if (X509_verify_cert(storeContext) == 1) return 1;
  NoteRejection(storeContext);
  return 0;
}

int OCSPVerifyCallback(X509_STORE_CTX* storeContext, void* argument) {
  const OpenSSL::ErrorQueueScope scope;
  // Forward clears this as well, but a chain rejected for its status never gets that far and would
  // leave an older shortage in place.
  KeptShortage() = nullptr;
  const HTTPRequestSettings& s = *static_cast<const HTTPRequestSettings*>(argument);
  const std::string server(s.m_serverName.begin(), s.m_serverName.end());
  // The cache holds the status of the certificate the server presents now,
  // whatever name it was reached by.
  OCSPCache& cache = OCSPCache::Instance();
  X509* leaf = X509_STORE_CTX_get0_cert(storeContext);
  const std::string key = OCSPCache::KeyOf(leaf);
  // An empty key is neither looked up nor stored. Only kUnknown leads to a fresh check, so a
  // status of revoked from the cache rejects without asking a responder.
  std::int32_t status = key.empty() ? OCSPCache::kUnknown : cache.Lookup(key);
  if (status == OCSPCache::kUnknown) {
    OCSPCache::Period period;
    // Equal subject and issuer names mean there is no separate issuer to ask about. This settles
    // revocation only; whether the certificate is trusted is still decided at the end.
    if (leaf != nullptr &&
        X509_NAME_cmp(X509_get_subject_name(leaf), X509_get_issuer_name(leaf)) == 0) {
      OXL_LOG("debug") << "Found self-signed certificate on HTTP server " << server
                       << "; considering as not revoked.";
      status = OCSPCache::kNotRevoked;
    } else if (leaf == nullptr) {
      status = OCSPCache::kUnknown;
    } else {
      status = CheckChain(storeContext, leaf, s, server, period);
    }
    if (!key.empty()) cache.Store(key, status, period);
  }
  if (status != OCSPCache::kNotRevoked) return Reject(storeContext);
  OXL_LOG("debug") << "Certificate of HTTP server " << server << " is not revoked.";
  // The settings' callback replaces OpenSSL's verification here: X509_verify_cert runs only when
  // no callback is set.
  if (s.m_verifyCallback != nullptr) return Forward(storeContext, s);
  return OpenSSLVerifyCallback(storeContext, nullptr);
}
