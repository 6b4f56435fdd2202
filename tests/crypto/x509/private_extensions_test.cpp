/*
 * Checks the privately registered objects and the readers that find certificate and CRL extensions
 * through them. Fixtures are extended with hand-written DER by WithExtension, then passed to a
 * reader that returns a number or fills an owning handle. The cases fix what each reader does when
 * the value is absent, repeated, of the wrong type, or when the certificate or list is null.
 */
#include "crypto/x509/private_extensions.h"

#include <string>

#include <gtest/gtest.h>
#include <openssl/objects.h>

#include "crypto/openssl/openssl_errors.h"
#include "crypto/x509/private_extension_types.h"
#include "crypto/x509/private_objects.h"
#include "tests/crypto/test_signing.h"

namespace {

// The last argument of OBJ_obj2txt forces the numeric form; without it a registered object would
// come back as its name and the comparison with the dotted identifier would fail.
std::string DottedText(int nid) {
  char text[64];
  OBJ_obj2txt(text, sizeof text, OBJ_nid2obj(nid), 1);
  return text;
}

TEST(PrivateObjects, RegisteredOnceUnderTheirIdentifiers) {
  test_pki::SetUpWithoutFips();
  // Asking twice must give the same NID, so the second call has to reuse the entry made by the
  // first.
  EXPECT_EQ(OpenSSL::ClientCertificateVersionNID(), OpenSSL::ClientCertificateVersionNID());
  EXPECT_EQ(DottedText(OpenSSL::ClientCertificateVersionNID()), "1.3.6.1.4.1.32473.13");
  EXPECT_EQ(DottedText(OpenSSL::IndirectRevocationListNID()), "1.3.6.1.4.1.32473.4");
  EXPECT_EQ(DottedText(OpenSSL::CRLSupportingCertificatesNID()), "1.3.6.1.4.1.32473.7");
  EXPECT_EQ(std::string(OBJ_nid2ln(OpenSSL::CRLSupportingCertificatesNID())),
            "VOQ CRL Supporting Certificates");
}

// OpenSSL decodes the attribute under its own NID for the identifier; a
// second entry under another NID would never match a decoded attribute.
TEST(PrivateObjects, MultipleSignaturesUsesOpenSSLsOwnEntry) {
  test_pki::SetUpWithoutFips();
  const int nid = OpenSSL::MultipleSignaturesNID();
  EXPECT_EQ(nid, OBJ_txt2nid("1.2.840.113549.1.9.16.2.28"));
  EXPECT_EQ(OBJ_sn2nid("id-smime-aa-multipleSignatures"), NID_undef);
  EXPECT_TRUE(OpenSSL::IsMultipleSignaturesObject(OBJ_nid2obj(nid)));
  EXPECT_FALSE(OpenSSL::IsMultipleSignaturesObject(OBJ_nid2obj(NID_pkcs9_messageDigest)));
}

TEST(ClientCertificateVersion, FirstNonNegativeValue) {
  const OpenSSL::X509Ptr five = test_pki::Certificate("expiry/version-5.pem");
  // INTEGER 9 after the certificate's own value 5: without a search
  // position OpenSSL would find nothing at all.
  const OpenSSL::X509Ptr twice = test_signing::WithExtension(five.Get(), "1.3.6.1.4.1.32473.13",
                                                             {0x02, 0x01, 0x09});
  const OpenSSL::X509Ptr none = test_pki::Certificate("site-first.pem");
  const OpenSSL::X509Ptr negative = test_pki::Certificate("expiry/expired-version-negative.pem");
  // The tag 0x04 makes this an OCTET STRING. Its content byte is the same 9 as above, but the
  // value does not decode as an INTEGER and so reads as 0.
  const OpenSSL::X509Ptr undecodable =
      test_signing::WithExtension(test_pki::Certificate("site-first.pem").Get(),
                                  "1.3.6.1.4.1.32473.13", {0x04, 0x01, 0x09});
  // The rows hold borrowed pointers, so the owning handles above must outlive the loop. A result
  // of 0 does not tell a missing extension from a negative, undecodable or null one.
  const struct {
    const char* what;
    const X509* certificate;
    std::int32_t version;
  } cases[] = {
      {"none", none.Get(), 0},
      {"five", five.Get(), 5},
      {"negative", negative.Get(), 0},
      {"twice", twice.Get(), 5},
      {"not an integer", undecodable.Get(), 0},
      {"null", nullptr, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OpenSSL::ClientCertificateVersion(c.certificate), c.version) << c.what;
  }
}

TEST(CRLSupportingCertificates, DecodedStackOrEmpty) {
  const OpenSSL::X509CRLPtr supported = test_signing::CRL("crl/supported.crl");
  OpenSSL::X509StackPtr certificates;
  OpenSSL::CRLSupportingCertificates(certificates, supported.Get());
  ASSERT_TRUE(certificates);
  ASSERT_EQ(sk_X509_num(certificates.Get()), 1);
  EXPECT_EQ(X509_cmp(sk_X509_value(certificates.Get(), 0),
                     test_pki::Certificate("crl-supported-registrar.pem").Get()),
            0);

  // The handle still holds the stack from the first list. A list without the extension must empty
  // it, or the caller would take the old certificates for those of the new list.
  OpenSSL::CRLSupportingCertificates(certificates, test_signing::CRL("crl/plain.crl").Get());
  EXPECT_TRUE(certificates.IsEmpty());
  EXPECT_THROW(OpenSSL::CRLSupportingCertificates(certificates, nullptr),
               GetCRLSupportingCertificatesFailed);
}

TEST(IndirectRevocationLists, WalkStopsAtAValueThatDoesNotDecode) {
  const OpenSSL::X509CRLPtr plain = test_signing::CRL("crl/plain.crl");
  unsigned char* tbs = nullptr;
  // With a null output pointer OpenSSL allocates the buffer itself, so it is copied into list and
  // then released with OPENSSL_free. The encoded body of the plain list serves as the extension
  // value.
  const int length = i2d_re_X509_CRL_tbs(plain.Get(), &tbs);
  const test_signing::Bytes list(tbs, tbs + length);
  OPENSSL_free(tbs);
  OpenSSL::X509CRLPtr walked = test_signing::WithExtension(plain.Get(), "1.3.6.1.4.1.32473.4", list);
  walked = test_signing::WithExtension(walked.Get(), "1.3.6.1.4.1.32473.4", {0x02, 0x01, 0x01});
  walked = test_signing::WithExtension(walked.Get(), "1.3.6.1.4.1.32473.4", list);

  OpenSSL::CRLInfoLegacyPtr value;
  // The position is an output of the first call and an input to the next. Its value beforehand
  // must not matter, which is why it starts at 7.
  int position = 7;
  OpenSSL::FirstIndirectRevocationList(value, walked.Get(), position);
  ASSERT_TRUE(value);
  EXPECT_EQ(X509_NAME_cmp(value.Get()->issuer, X509_CRL_get_issuer(plain.Get())), 0);
  EXPECT_EQ(sk_X509_REVOKED_num(value.Get()->revoked), 1);
  const int first = position;
  // The middle value is an INTEGER, so the handle comes back empty although a decodable list is
  // also present. The position still moves on, so an empty handle does not mean that no extension
  // was found.
  OpenSSL::NextIndirectRevocationList(value, walked.Get(), position);
  EXPECT_FALSE(value);
  EXPECT_GT(position, first);

  EXPECT_THROW(OpenSSL::FirstIndirectRevocationList(value, nullptr, position),
               GetVOQIndirectRevocationFailed);
}

}  // namespace
