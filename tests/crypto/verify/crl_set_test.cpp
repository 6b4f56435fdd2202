// The CRL set is process-wide and only grows: each test uses lists and
// certificates of an issuer that no other test of this executable uses.
#include "crypto/verify/crl_set.h"

#include <gtest/gtest.h>

#include "crypto/x509/x509_stack.h"
#include "tests/crypto/test_signing.h"

namespace {

OpenSSL::X509StackPtr Stack(std::initializer_list<const char*> files) {
  OpenSSL::X509StackPtr stack;
  OpenSSL::CreateX509Stack(stack);
  for (const char* file : files) OpenSSL::PushX509(stack, test_pki::Certificate(file).Get());
  return stack;
}

CRLSet& Set() {
  test_pki::SetUpWithoutFips();
  return CRLSet::Instance();
}

bool Revoked(const char* certificate, const char* issuer) {
  return Set().IsRevoked(test_pki::Certificate(certificate).Get(),
                                      test_pki::Certificate(issuer).Get());
}

TEST(CRLSet, KeepsAListOnlyWhenItsSignerIsFound) {
  CRLSet& set = Set();
  const std::size_t before = set.Count();
  const OpenSSL::X509CRLPtr plain = test_signing::CRL("crl/plain.crl");
  set.Add(plain.Get(), nullptr);
  set.Add(plain.Get(), Stack({"registrar-sha256.pem", "crl-registrar.pem"}).Get());
  EXPECT_EQ(set.Count(), before);
  EXPECT_FALSE(Revoked("crl/supported-revoked.pem", "crl-supported-registrar.pem"));

  // The same signer, known only from the list's supporting certificates.
  set.Add(test_signing::CRL("crl/supported.crl").Get(), nullptr);
  EXPECT_EQ(set.Count(), before + 1);
  EXPECT_TRUE(Revoked("crl/supported-revoked.pem", "crl-supported-registrar.pem"));
  EXPECT_FALSE(Revoked("crl/supported-revoked.pem", "crl-registrar.pem"));
}

TEST(CRLSet, ANewerListReplacesTheOlderOneOfItsSigner) {
  CRLSet& set = Set();
  const std::size_t before = set.Count();
  const OpenSSL::X509StackPtr signer = Stack({"crl-registrar.pem"});
  const OpenSSL::X509CRLPtr older = test_signing::CRL("crl/older.crl");
  const OpenSSL::X509CRLPtr newer = test_signing::CRL("crl/newer.crl");

  set.Add(older.Get(), signer.Get());
  set.Add(older.Get(), signer.Get());
  EXPECT_EQ(set.Count(), before + 1);
  EXPECT_TRUE(Revoked("crl/first.pem", "crl-registrar.pem"));
  EXPECT_FALSE(Revoked("crl/second.pem", "crl-registrar.pem"));

  set.Add(newer.Get(), signer.Get());
  EXPECT_EQ(set.Count(), before + 1);
  EXPECT_TRUE(Revoked("crl/second.pem", "crl-registrar.pem"));

  // The older list again stores nothing: second.pem stays revoked.
  set.Add(older.Get(), signer.Get());
  EXPECT_EQ(set.Count(), before + 1);
  EXPECT_TRUE(Revoked("crl/second.pem", "crl-registrar.pem"));
}

// A list of the consumer registrar, made here: dated days before now,
// revoking the certificates of the files, with one extension (critical)
// when an identifier is given.
OpenSSL::X509CRLPtr ConsumerList(int daysAgo, std::initializer_list<const char*> revoked,
                                 const char* identifier = nullptr,
                                 const test_signing::Bytes& value = {}) {
  const OpenSSL::EVPKeyPtr key = test_signing::Key("registrar-consumer");
  const OpenSSL::X509Ptr issuer = test_pki::Certificate("registrar-consumer.pem");
  OpenSSL::X509CRLPtr list(X509_CRL_new());
  X509_CRL_set_version(list.Get(), X509_CRL_VERSION_2);
  X509_CRL_set_issuer_name(list.Get(), X509_get_subject_name(issuer.Get()));
  ASN1_TIME* then = ASN1_TIME_set(nullptr, time(nullptr) - daysAgo * 86400L);
  X509_CRL_set1_lastUpdate(list.Get(), then);
  for (const char* file : revoked) {
    X509_REVOKED* entry = X509_REVOKED_new();
    X509_REVOKED_set_serialNumber(entry, X509_get_serialNumber(test_pki::Certificate(file).Get()));
    X509_REVOKED_set_revocationDate(entry, then);
    X509_CRL_add0_revoked(list.Get(), entry);
  }
  ASN1_TIME_free(then);
  X509_CRL_sign(list.Get(), key.Get(), EVP_sha256());
  if (identifier == nullptr) return list;
  return test_signing::WithExtension(list.Get(), identifier, value, true, key.Get());
}

// A list with a critical extension revokes nothing; a newer one of the same
// issuer must neither drop the full list in force nor keep out a later full
// list that is older than it. Each row's lists are newer than the last
// row's.
TEST(CRLSet, AListWithACriticalExtensionNeitherReplacesNorShadowsAFullList) {
  CRLSet& set = Set();
  const std::size_t before = set.Count();
  const OpenSSL::X509StackPtr issuer = Stack({"registrar-consumer.pem"});
  const char* const first = "sites/consumer.pem";
  const char* const second = "sites/consumer-bare.pem";
  const struct {
    const char* name;
    const char* identifier;
    test_signing::Bytes value;
  } rows[] = {
      {"delta list", "2.5.29.27", {0x02, 0x01, 0x01}},                    // deltaCRLIndicator 1
      {"distribution point list", "2.5.29.28", {0x30, 0x03, 0x81, 0x01, 0xFF}},  // user certificates only
      {"unknown extension", "1.3.6.1.4.1.32473.99", {0x05, 0x00}},
  };
  int daysAgo = 100;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    set.Add(ConsumerList(daysAgo, {first}).Get(), issuer.Get());
    EXPECT_EQ(set.Count(), before + 1);
    EXPECT_TRUE(Revoked(first, "registrar-consumer.pem"));
    EXPECT_FALSE(Revoked(second, "registrar-consumer.pem"));

    const OpenSSL::X509CRLPtr critical =
        ConsumerList(daysAgo - 2, {first, second}, row.identifier, row.value);
    set.Add(critical.Get(), issuer.Get());
    EXPECT_EQ(set.Count(), before + 1);
    EXPECT_TRUE(Revoked(first, "registrar-consumer.pem")) << "the full list stays in force";
    EXPECT_FALSE(Revoked(second, "registrar-consumer.pem"));

    // A full list dated between the two replaces the first.
    set.Add(ConsumerList(daysAgo - 1, {first, second}).Get(), issuer.Get());
    EXPECT_EQ(set.Count(), before + 1);
    EXPECT_TRUE(Revoked(first, "registrar-consumer.pem"));
    EXPECT_TRUE(Revoked(second, "registrar-consumer.pem"));
    daysAgo -= 10;
  }
}

// A root's list is kept when the root is built in, though no certificate
// travels with it.
TEST(CRLSet, FindsTheSignerOfARootListAmongTheBuiltInRoots) {
  CRLSet& set = Set();
  const std::size_t before = set.Count();
  set.Add(test_signing::CRL("crl/root-sha384.crl").Get(), nullptr);
  EXPECT_EQ(set.Count(), before + 1);
  EXPECT_TRUE(Revoked("roots/root-sha384.pem", "roots/root-sha384.pem"));
}

TEST(CRLSet, ChainChecksEveryCertificateButTheAnchor) {
  CRLSet& set = Set();
  set.Add(test_signing::CRL("crl/registrar-sha256.crl").Get(), Stack({"registrar-sha256.pem"}).Get());
  set.Add(test_signing::CRL("crl/root-sha384.crl").Get(), Stack({"roots/root-sha384.pem"}).Get());
  EXPECT_THROW(
      CRLSet::CheckChain(
          Stack({"crl/revoked-signer.pem", "registrar-sha256.pem", "roots/root-sha256.pem"}).Get(),
          set),
      CertificateRevoked);
  // The root's own list names the root: the anchor is never looked up.
  EXPECT_TRUE(Revoked("roots/root-sha384.pem", "roots/root-sha384.pem"));
  EXPECT_NO_THROW(CRLSet::CheckChain(
      Stack({"site-action-sha384.pem", "registrar-action-sha384.pem", "roots/root-sha384.pem"}).Get(),
      set));
  EXPECT_NO_THROW(CRLSet::CheckChain(Stack({"crl/revoked-signer.pem"}).Get(), set));
}

// A certificate trusted as its own anchor has no issuer in its chain: the
// signer a kept list was found for stands for its issuer, when that signer
// issued it (the list's issuer name is its issuer, and the signer's key
// verifies its signature).
TEST(CRLSet, AnAnchorIsLookedUpInTheListsOfTheSignerThatIssuedIt) {
  CRLSet& set = Set();
  set.Add(test_signing::CRL("crl/registrar-sha256.crl").Get(), Stack({"registrar-sha256.pem"}).Get());
  const OpenSSL::X509Ptr revoked = test_pki::Certificate("crl/revoked-signer.pem");
  EXPECT_TRUE(set.IsAnchorRevoked(revoked.Get()));
  // Another certificate of the same registrar, which its list does not name.
  EXPECT_FALSE(set.IsAnchorRevoked(test_pki::Certificate("site-first.pem").Get()));

  // The revoked certificate's serial number, made anew: only the one the
  // list's signer issued counts.
  const OpenSSL::EVPKeyPtr registrar = test_signing::Key("registrar-sha256");
  const OpenSSL::EVPKeyPtr otherKey = test_signing::Key("registrar-sha384");
  const OpenSSL::X509Ptr elsewhere = test_pki::Certificate("registrar-sha384.pem");
  const struct {
    const char* name;
    EVP_PKEY* signingKey;
    X509_NAME* issuer;  // null: the registrar's name kept
    bool revoked;
  } rows[] = {
      {"signed again by the registrar", registrar.Get(), nullptr, true},
      {"the registrar's name, signed by another key", otherKey.Get(), nullptr, false},
      {"another issuer's name, signed by the registrar", registrar.Get(),
       X509_get_subject_name(elsewhere.Get()), false},
  };
  for (const auto& row : rows) {
    OpenSSL::X509Ptr made(X509_dup(revoked.Get()));
    if (row.issuer != nullptr) X509_set_issuer_name(made.Get(), row.issuer);
    ASSERT_GT(X509_sign(made.Get(), row.signingKey, EVP_sha256()), 0) << row.name;
    EXPECT_EQ(set.IsAnchorRevoked(made.Get()), row.revoked) << row.name;
  }
}

}  // namespace
