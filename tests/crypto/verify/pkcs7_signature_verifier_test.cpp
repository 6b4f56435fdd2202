/*
 * Drives a PKCS#7 signature verifier through whole reads and compares the outcome as text. Read
 * hashes the content, hands the digests to the verifier, lets a policy judge the signers that
 * verified and turns the final exception into a string, so most tests are a call of Read with an
 * expected text. The last tests go below that level, to the policy's chain check and to the
 * attribute that binds a pair of signers to each other.
 */
#include "crypto/verify/pkcs7_signature_verifier.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/errors/exception_translators.h"
#include "crypto/openssl/crypto_exception_translators.h"
#include "crypto/verify/multiple_signatures.h"
#include "crypto/openssl/openssl_errors.h"
#include "crypto/verify/signature_verification_errors.h"
#include "crypto/verify/x509_verify_errors.h"
#include "tests/crypto/test_signing.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// A policy of the tests' own: the given test roots, every verified chain
// authorized.
class TestRootsPolicy : public PKCS7SignaturePolicy {
 public:
  explicit TestRootsPolicy(std::initializer_list<const char*> roots) {
    for (const char* root : roots) AddTrustedCertificate(test_pki::Certificate(root).Get());
  }

 protected:
  // Returning without an exception is what authorizes a chain. The roots still matter, because a
  // chain that does not verify is refused whatever this does.
  void AuthorizeChain(const SignerChainRecord&) override {}
};

// Derives from the general policy and not from PKCS7SignaturePolicy, so it offers the verifier
// nothing by which a PKCS#7 signer could be accepted.
class OtherPolicy : public SignatureAcceptancePolicy {};

const std::string& Content() {
  static const std::string content = test_pki::ReadFile(test_pki::Path("signed/content.txt"));
  return content;
}

// Reads one message as the signed-message reader does; "" when a signer is
// accepted, else the text of the failure.
std::string Read(PKCS7SignatureVerifier& verifier, std::vector<OpenSSL::PKCS7Ptr> signatures,
                 const DigestNIDSet& micalg, SignatureAcceptancePolicy& policy,
                 const std::string& content = Content()) {
  RegisterCoreExceptionTranslators(CryptoStartUpExceptionTranslators());
  // Tests call Read repeatedly on one verifier; without this the signatures and the kept failure
  // of the earlier read would count in this one.
  verifier.Clear();
  for (OpenSSL::PKCS7Ptr& signature : signatures) verifier.AddSignature(std::move(signature));
  HashSet digests;
  // Only the announced digests are computed. A signer whose digest is not among them has nothing
  // to be compared with and ends as not verified.
  digests.Assign(micalg);
  digests.Begin();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
  digests.Receive(bytes, bytes + content.size());
  digests.End();
  // These two calls stand outside the try block: a failing signer or chain must be kept inside the
  // verifier, not thrown, so that another signer can still be accepted. Only
  // RequireAcceptedSignature reports the result.
  verifier.VerifySignatures(digests);
  verifier.ApplyPolicy(policy);
  try {
    // The "class NoVerifiedSignature" texts the tests expect come through the handler below too,
    // so that exception must stay catchable as NoAuthorizedSignature.
    verifier.RequireAcceptedSignature();
    return "";
  } catch (const NoAuthorizedSignature& failure) {
    return std::string(failure.Message().begin(), failure.Message().end());
  }
}

std::vector<OpenSSL::PKCS7Ptr> Signatures(std::initializer_list<const char*> files) {
  std::vector<OpenSSL::PKCS7Ptr> signatures;
  for (const char* file : files) signatures.push_back(test_signing::Signature(file));
  return signatures;
}

// Fills the vector by push_back because a braced list would copy its elements, while the pointer
// is to be moved.
std::vector<OpenSSL::PKCS7Ptr> One(OpenSSL::PKCS7Ptr signature) {
  std::vector<OpenSSL::PKCS7Ptr> signatures;
  signatures.push_back(std::move(signature));
  return signatures;
}

TEST(PKCS7SignatureVerifier, SignaturesOfTheOpenSSLTool) {
  TestRootsPolicy roots({"roots/root-sha256.pem", "roots/root-sha384.pem"});
  // The failure is the complete text, with the kept cause in parentheses where there is one. For
  // example, sha1.p7s with NID_sha1 announced gets as far as being refused for its digest, but
  // with only NID_sha256 announced it yields no verified signer and no cause.
  const struct {
    const char* file;
    DigestNIDSet micalg;
    const char* failure;
  } cases[] = {
      {"signed/sha256.p7s", {NID_sha256}, ""},
      {"signed/sha384.p7s", {NID_sha384, NID_sha256}, ""},
      {"signed/sha1.p7s", {NID_sha1},
       "class NoAuthorizedSignature (Digest Algorithm \"sha1\" not allowed or invalid)"},
      // micalg does not announce the signer's digest.
      {"signed/sha1.p7s", {NID_sha256}, "class NoVerifiedSignature"},
      {"signed/sha256.p7s", {NID_sha384}, "class NoVerifiedSignature"},
      // The content is inside: not a detached signature.
      {"signed/embedded.p7s", {NID_sha256}, "class NoVerifiedSignature"},
  };
  for (const auto& c : cases) {
    PKCS7SignatureVerifier verifier;
    EXPECT_EQ(Read(verifier, Signatures({c.file}), c.micalg, roots), c.failure) << c.file;
  }
}

TEST(PKCS7SignatureVerifier, ChangedContentFailsTheSignature) {
  TestRootsPolicy roots({"roots/root-sha256.pem"});
  PKCS7SignatureVerifier verifier;
  // The same read is made twice, once for the start of the text and once for its end, which leaves
  // the wording between them open.
  EXPECT_THAT(Read(verifier, Signatures({"signed/sha256.p7s"}), {NID_sha256}, roots,
                   Content() + "changed"),
              StartsWith("class NoAuthorizedSignature ("));
  EXPECT_THAT(Read(verifier, Signatures({"signed/sha256.p7s"}), {NID_sha256}, roots,
                   Content() + "changed"),
              HasSubstr("class PKCS7SignatureVerifyFailed)"));
}

TEST(PKCS7SignatureVerifier, ChainsAreAuthorizedByThePolicy) {
  PKCS7SignatureVerifier verifier;
  // The SHA-256 signer does not chain to the only trusted root; the other
  // signer's acceptance hides its failure.
  TestRootsPolicy sha384Root({"roots/root-sha384.pem"});
  EXPECT_EQ(Read(verifier, Signatures({"signed/sha256.p7s", "signed/sha384.p7s"}),
                 {NID_sha256, NID_sha384}, sha384Root),
            "");
  // The chains belong to the last read; the next Read clears the verifier, so they are examined
  // first.
  ASSERT_EQ(verifier.AcceptedChains().size(), 1u);
  EXPECT_EQ(sk_X509_num(verifier.AcceptedChains()[0].Get()), 3);
  // With the accepted signer gone, the hidden failure shows: 20 is OpenSSL's code for an issuer
  // certificate that cannot be found locally.
  EXPECT_EQ(Read(verifier, Signatures({"signed/sha256.p7s"}), {NID_sha256}, sha384Root),
            "class NoAuthorizedSignature (class X509VerifyError<20>)");

  OtherPolicy other;
  // No parentheses here: a policy of another kind refuses the signer without leaving a cause.
  EXPECT_EQ(Read(verifier, Signatures({"signed/sha256.p7s"}), {NID_sha256}, other),
            "class NoAuthorizedSignature");
}

// The signer's registrar revoked it; the list travels inside the signature.
TEST(PKCS7SignatureVerifier, RevokedSignerFromTheListInItsSignature) {
  TestRootsPolicy roots({"roots/root-sha256.pem"});
  OpenSSL::PKCS7Ptr signature = test_signing::Signature("signed/revoked.p7s");
  // The list can be added after signing because the signature does not cover this field.
  // PKCS7_add_crl takes its own reference, so the temporary may go at the end of the statement.
  PKCS7_add_crl(signature.Get(), test_signing::CRL("crl/registrar-sha256.crl").Get());
  PKCS7SignatureVerifier verifier;
  EXPECT_EQ(Read(verifier, One(std::move(signature)), {NID_sha256}, roots),
            "class NoAuthorizedSignature (class CertificateRevoked)");
}

// A failure kept during an accepted read is not reported by the next read.
TEST(PKCS7SignatureVerifier, ASecondReadReportsOnlyItsOwnCause) {
  TestRootsPolicy roots({"roots/root-sha256.pem"});
  PKCS7SignatureVerifier verifier;
  // The SHA-1 signer's refusal is kept as a cause although the other signer makes the read
  // succeed. If it survived, the second read's text would carry it in parentheses.
  EXPECT_EQ(Read(verifier, Signatures({"signed/sha1.p7s", "signed/sha256.p7s"}),
                 {NID_sha1, NID_sha256}, roots),
            "");
  EXPECT_EQ(Read(verifier, Signatures({"signed/sha256.p7s"}), {NID_sha384}, roots),
            "class NoVerifiedSignature");
}

TEST(PKCS7SignaturePolicy, NoTrustStoreFailsBeforeAnythingElse) {
  struct Probe : TestRootsPolicy {
    Probe() : TestRootsPolicy({}) {}
    void VerifyWithoutStore() {
      OpenSSL::X509StackPtr chain;
      // The chain and every part of the signer are empty as well, so this exception can only come
      // if the store is checked before any of them is used.
      VerifyChain(chain, nullptr, VerifiedSigner{nullptr, nullptr, nullptr});
    }
  } probe;
  EXPECT_THROW(probe.VerifyWithoutStore(), NoTrustedCertificates);
}

TEST(MultipleSignatures, PairsOfSigners) {
  using test_signing::Partner;
  TestRootsPolicy roots({"roots/root-sha256.pem", "roots/root-sha384.pem"});
  // Each failure is tested twice: as the exception of the direct check, and by its effect on a
  // whole read.
  const struct {
    Partner partner;
    const char* failure;
  } cases[] = {
      {Partner::Good, ""},
      {Partner::Removed, "VerifyMultiSignaturesFailed"},
      {Partner::Exchanged, "VerifyMultiSignaturesFailed"},
      {Partner::RawHash, "VerifyMultiSignaturesFailed"},
      {Partner::TrailingField, "DeserializePKCS7MultipleSignaturesAttributeFailed"},
      // Only SHA-256 and SHA-384 partners are checked.
      {Partner::BodySHA512, ""},
  };
  for (const auto& c : cases) {
    const int partner = static_cast<int>(c.partner);
    OpenSSL::PKCS7Ptr signature = test_signing::SignedPair(Content(), c.partner);
    ASSERT_TRUE(signature) << partner;

    // The SHA-256 signer's own check (the encoding orders the signers).
    STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(signature.Get());
    PKCS7_SIGNER_INFO* sha256Signer = nullptr;
    for (int i = 0; i < sk_PKCS7_SIGNER_INFO_num(signers); ++i) {
      PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(signers, i);
      if (OBJ_obj2nid(signer->digest_alg->algorithm) == NID_sha256) sha256Signer = signer;
    }
    ASSERT_NE(sha256Signer, nullptr) << partner;
    std::string thrown;
    try {
      // The signers and the certificates point into the signature, so this check has to come
      // before the signature is moved into Read.
      EXPECT_TRUE(VerifyMultipleSignatures(signers, sha256Signer, {NID_sha256, NID_sha384},
                                           signature.Get()->d.sign->cert));
    } catch (const OpenSSLError& error) {
      thrown = error.TypeName();
    }
    // An empty failure must stay empty, without the "class " prefix, because thrown is empty when
    // nothing was raised.
    EXPECT_EQ(thrown, *c.failure == '\0' ? "" : std::string("class ") + c.failure) << partner;

    // The whole verification: a failing SHA-256 signer is not verified; the
    // SHA-384 signer, when present, still is.
    PKCS7SignatureVerifier verifier;
    const std::string read =
        Read(verifier, One(std::move(signature)), {NID_sha256, NID_sha384}, roots);
    // With the partner removed no second signer can be accepted, so the SHA-256 signer's failure
    // becomes the result. In the other failing cases the partner's acceptance hides it, and only
    // the count shows it: Exchanged leaves 1 verified signer, Good has 2.
    if (c.partner == Partner::Removed) {
      EXPECT_THAT(read, HasSubstr("class VerifyMultiSignaturesFailed)"));
    } else {
      EXPECT_EQ(read, "") << partner;
      EXPECT_EQ(verifier.VerifiedSigners().size(), *c.failure == '\0' ? 2u : 1u) << partner;
    }
  }
}

TEST(MultipleSignatures, ValuesThatDoNotDecode) {
  test_pki::SetUpWithoutFips();
  MultipleSignaturesRecord record;
  ASN1_TYPE* null = ASN1_TYPE_new();
  ASN1_TYPE_set(null, V_ASN1_NULL, nullptr);
  EXPECT_THROW(DeserializeMultipleSignatures(record, null), DeserializePKCS7MultipleSignaturesAttributeFailed);
  ASN1_TYPE_free(null);
  // A missing value must raise the same exception as one of the wrong type, not be dereferenced.
  EXPECT_THROW(DeserializeMultipleSignatures(record, nullptr),
               DeserializePKCS7MultipleSignaturesAttributeFailed);

  // An indefinite-length outer SEQUENCE is refused.
  ASN1_STRING* indefinite = ASN1_STRING_new();
  const unsigned char bytes[] = {0x30, 0x80, 0x00, 0x00};
  ASN1_STRING_set(indefinite, bytes, sizeof bytes);
  ASN1_TYPE* value = ASN1_TYPE_new();
  // ASN1_TYPE_set takes ownership of the string, so freeing the value below frees both; a separate
  // free of the string would be a double free.
  ASN1_TYPE_set(value, V_ASN1_SEQUENCE, indefinite);
  EXPECT_THROW(DeserializeMultipleSignatures(record, value),
               DeserializePKCS7MultipleSignaturesAttributeFailed);
  ASN1_TYPE_free(value);
}

}  // namespace
