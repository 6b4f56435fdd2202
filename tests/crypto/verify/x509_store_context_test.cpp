/*
 * Verifies certificates against a small store and compares the exception's class name with the
 * expected one. The Verification helper owns the store and the untrusted certificates and turns a
 * failure into text. The tests cover the mapping from OpenSSL error codes to exception classes,
 * the acceptance of an equivalent issuer name, and a callback that forgives some validity errors.
 */
#include "crypto/verify/x509_store_context.h"

#include <string>

#include <gtest/gtest.h>

#include "crypto/verify/masthead_verify_callback.h"
#include "crypto/x509/x509_stack.h"
#include "crypto/x509/x509_store.h"
#include "crypto/verify/x509_verify_errors.h"
#include "tests/crypto/test_pki.h"

namespace {

struct Verification {
  OpenSSL::X509StorePtr store;
  OpenSSL::X509StackPtr untrusted;

  explicit Verification(const char* root) {
    OpenSSL::NewX509Store(store);
    OpenSSL::AddToX509Store(store.Get(), test_pki::Certificate(root).Get());
    OpenSSL::CreateX509Stack(untrusted);
  }
  Verification& Untrusted(const char* file) {
    OpenSSL::PushX509(untrusted, test_pki::Certificate(file).Get());
    return *this;
  }
  // The text of the verification's failure, "" when it verifies.
  std::string Verify(const char* file) {
    const OpenSSL::X509Ptr certificate = test_pki::Certificate(file);
    // An X509_STORE_CTX borrows the store, the certificate and the untrusted stack, so all three
    // must outlive the context; hence the named certificate instead of a temporary.
    X509StoreContext context(store.Get(), certificate.Get(), untrusted.Get());
    try {
      context.Verify();
      return "";
    } catch (const X509VerifyGenericError& error) {
      return error.what();
    }
  }
};

// Global because the verify callback is a plain function without user data; it must be set before
// each verification.
int forcedCode = 0;
// Ignores OpenSSL's own verdict, so even a sound chain fails. Returning 0 stops the verification
// with the code just set.
int ForceError(int, X509_STORE_CTX* context) {
  X509_STORE_CTX_set_error(context, forcedCode);
  return 0;
}

TEST(X509VerifyErrors, EveryCodeItsClassOthersTheGenericOne) {
  Verification verification("roots/root-sha256.pem");
  X509_STORE_set_verify_cb(verification.store.Get(), &ForceError);
  const OpenSSL::X509Ptr registrar = test_pki::Certificate("registrar-sha256.pem");
  const int listed[] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                        18, 19, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30, 31, 32, 50, 79};
  // 24 (no issuer public key) has no class; nor have codes beyond the list.
  const int unlisted[] = {1, 24, 33, 49, 51, 78, 80, 94};
  const auto thrown = [&](int code) {
    forcedCode = code;
    X509StoreContext context(verification.store.Get(), registrar.Get(), nullptr);
    try {
      context.Verify();
    } catch (const X509VerifyGenericError& error) {
      // The number must survive even without a class of its own: 24 gives the generic text, yet
      // Code is 24.
      EXPECT_EQ(error.Code, code);
      return std::string(error.what());
    }
    return std::string("no failure");
  };
  for (const int code : listed) {
    EXPECT_EQ(thrown(code), "class X509VerifyError<" + std::to_string(code) + ">");
  }
  for (const int code : unlisted) EXPECT_EQ(thrown(code), "class X509VerifyGenericError") << code;
  forcedCode = 10;
  // The texts above only compare names; this shows that a handler for the one specific type
  // catches it.
  EXPECT_THROW(X509StoreContext(verification.store.Get(), registrar.Get(), nullptr).Verify(),
               X509VerifyError<10>);
}

// The leaf's issuer name is the subject of the second certificate of the
// equivalent-issuer pair; the first, with the same key, is in the untrusted
// set, where OpenSSL asks the store's issuer check about every candidate.
TEST(X509StoreContext, EquivalentIssuerNameVerifies) {
  Verification plain("roots/root-sha256.pem");
  plain.Untrusted("registrar-sha256.pem");
  // Without the first certificate of the pair the leaf's issuer is not found, which shows that the
  // success below depends on adding it.
  EXPECT_EQ(plain.Verify("equivalence/leaf.pem"), "class X509VerifyError<20>");

  Verification equivalent("roots/root-sha256.pem");
  equivalent.Untrusted("site-first.pem").Untrusted("registrar-sha256.pem");
  EXPECT_EQ(equivalent.Verify("equivalence/leaf.pem"), "");
}

TEST(MastheadVerifyCallback, ToleratesValidityUnlessAVersionAboveZero) {
  // Each file is judged with and without the callback. Version 1 keeps error 10 for an expired
  // certificate, but error 9, not yet valid, is forgiven even with version 1.
  const struct {
    const char* file;
    const char* masthead;
    const char* plain;
  } cases[] = {
      {"expiry/expired.pem", "", "class X509VerifyError<10>"},
      {"expiry/expired-version-1.pem", "class X509VerifyError<10>", "class X509VerifyError<10>"},
      {"expiry/expired-version-0.pem", "", "class X509VerifyError<10>"},
      {"expiry/expired-version-negative.pem", "", "class X509VerifyError<10>"},
      {"expiry/not-yet-valid-version-1.pem", "", "class X509VerifyError<9>"},
      {"expiry/version-5.pem", "", ""},
  };
  for (const auto& c : cases) {
    Verification masthead("roots/root-sha256.pem");
    X509_STORE_set_verify_cb(masthead.store.Get(), &MastheadVerifyCallback);
    EXPECT_EQ(masthead.Untrusted("registrar-sha256.pem").Verify(c.file), c.masthead) << c.file;
    // A second store is needed because the callback is set on the store and would affect this
    // check too.
    Verification plain("roots/root-sha256.pem");
    EXPECT_EQ(plain.Untrusted("registrar-sha256.pem").Verify(c.file), c.plain) << c.file;
  }
}

}  // namespace
