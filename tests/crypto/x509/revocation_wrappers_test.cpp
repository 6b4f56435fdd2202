/*
 * Checks the wrappers over OpenSSL's times, revocation lists, PKCS #7 structures and attribute
 * stacks. Lists, signatures and certificates are loaded from fixtures, altered on duplicates where
 * a case needs a defect, and passed to the wrappers. Besides results, the cases fix ownership:
 * which handle holds an element after a push or removal, and which handles are emptied when there
 * is nothing to return. Failures appear as exceptions in some wrappers and as false in others.
 */
#include <string>

#include <gtest/gtest.h>

#include "crypto/openssl/asn1_time.h"
#include "crypto/openssl/openssl_errors.h"
#include "crypto/verify/pkcs7.h"
#include "crypto/x509/x509_attribute.h"
#include "crypto/x509/x509_crl.h"
#include "tests/crypto/test_signing.h"

namespace {

// Returns a duplicate of the list with another lastUpdate, leaving the source as it was.
// ASN1_STRING_set does not check the text, so a malformed date can be stored. The setter copies
// the time, which is why the local one is freed here.
OpenSSL::X509CRLPtr WithLastUpdate(const X509_CRL* list, const char* text) {
  OpenSSL::X509CRLPtr copy(X509_CRL_dup(list));
  ASN1_TIME* time = ASN1_TIME_new();
  ASN1_STRING_set(time, text, -1);
  X509_CRL_set1_lastUpdate(copy.Get(), time);
  ASN1_TIME_free(time);
  return copy;
}

// Two-digit years turn at 50: 49 reads as 2049 and 50 as 1950. The times are built without setting
// a string type, so the two-digit and four-digit forms have to be told apart by their text.
TEST(ASN1Time, AcceptedFormsAndCenturies) {
  const struct {
    const char* text;
    int year, month, day, hour, minute, second;
  } accepted[] = {
      {"491231235959Z", 2049, 12, 31, 23, 59, 59},
      {"500101000000Z", 1950, 1, 1, 0, 0, 0},
      {"20500101000000Z", 2050, 1, 1, 0, 0, 0},
      {"19991231120000Z", 1999, 12, 31, 12, 0, 0},
  };
  for (const auto& c : accepted) {
    ASN1_TIME* time = ASN1_TIME_new();
    ASN1_STRING_set(time, c.text, -1);
    const DateTime value = OpenSSL::ASN1TimeToDateTime(time);
    ASN1_TIME_free(time);
    EXPECT_EQ(value.date.year, c.year) << c.text;
    EXPECT_EQ(value.date.month, c.month) << c.text;
    EXPECT_EQ(value.date.day, c.day) << c.text;
    EXPECT_EQ(value.time.hour, c.hour) << c.text;
    EXPECT_EQ(value.time.minute, c.minute) << c.text;
    EXPECT_EQ(value.time.second, c.second) << c.text;
    // The only accepted zone is Z, so the offset is zero in each row.
    EXPECT_EQ(value.zone.offsetSeconds, 0) << c.text;
  }
  const char* refused[] = {
      "20500101000000+0100",  // an offset in place of Z
      "4912312359Z",          // 11 characters
      "20500230000000Z",      // 30 February
      "491331000000Z",        // month 13
      "4912312359590",        // no Z
      "49123123595AZ",        // not a digit
      "",
  };
  for (const char* text : refused) {
    ASN1_TIME* time = ASN1_TIME_new();
    ASN1_STRING_set(time, text, -1);
    // EXPECT_THROW catches the exception, so the time is still freed afterwards. The refused texts
    // show that seconds are required and that the day is checked against its month.
    EXPECT_THROW(OpenSSL::ASN1TimeToDateTime(time), InvalidASN1_TIME) << text;
    ASN1_TIME_free(time);
  }
}

TEST(RevocationLists, NewerByLastUpdateUnreadableCountsAsOlder) {
  const OpenSSL::X509CRLPtr older = test_signing::CRL("crl/older.crl");
  const OpenSSL::X509CRLPtr newer = test_signing::CRL("crl/newer.crl");
  // Only lastUpdate differs from the older list, so the results below depend on the unreadable
  // date alone.
  const OpenSSL::X509CRLPtr unreadable = WithLastUpdate(older.Get(), "2024-01-01");
  EXPECT_TRUE(OpenSSL::IsNewerCRL(newer.Get(), older.Get()));
  EXPECT_FALSE(OpenSSL::IsNewerCRL(older.Get(), newer.Get()));
  // The comparison is strict: a list is not newer than itself, and equal dates give false in
  // either order.
  EXPECT_FALSE(OpenSSL::IsNewerCRL(older.Get(), older.Get()));
  EXPECT_FALSE(OpenSSL::IsNewerCRL(unreadable.Get(), older.Get()));
  // An unreadable date loses in both positions: it is never newer than a readable one, and a
  // readable one is newer than it.
  EXPECT_TRUE(OpenSSL::IsNewerCRL(older.Get(), unreadable.Get()));
}

TEST(RevocationLists, ACriticalExtensionCancelsTheRevocation) {
  const OpenSSL::X509CRLPtr older = test_signing::CRL("crl/older.crl");
  const OpenSSL::X509Ptr firstCertificate = test_pki::Certificate("crl/first.pem");
  const OpenSSL::X509Ptr secondCertificate = test_pki::Certificate("crl/second.pem");
  const ASN1_INTEGER* first = X509_get0_serialNumber(firstCertificate.Get());
  const ASN1_INTEGER* second = X509_get0_serialNumber(secondCertificate.Get());
  // The baseline: the first serial is on the list and the second is not. The cases below reuse the
  // first serial, so a changed answer can only come from the added extension.
  EXPECT_TRUE(OpenSSL::IsSerialRevoked(X509_CRL_get_REVOKED(older.Get()),
                                       X509_CRL_get0_extensions(older.Get()), first));
  EXPECT_FALSE(OpenSSL::IsSerialRevoked(X509_CRL_get_REVOKED(older.Get()),
                                        X509_CRL_get0_extensions(older.Get()), second));

  // A critical extension on the list.
  const OpenSSL::X509CRLPtr critical =
      test_signing::WithExtension(older.Get(), "1.3.6.1.4.1.32473.99", {0x05, 0x00}, true);
  EXPECT_FALSE(OpenSSL::IsSerialRevoked(X509_CRL_get_REVOKED(critical.Get()),
                                        X509_CRL_get0_extensions(critical.Get()), first));

  // A critical extension on the revoked entry only.
  const OpenSSL::X509CRLPtr entry(X509_CRL_dup(older.Get()));
  // The entry is borrowed from the duplicate's own stack, so the change is made in place there and
  // the older list keeps its entry without the extension.
  X509_REVOKED* revoked = sk_X509_REVOKED_value(X509_CRL_get_REVOKED(entry.Get()), 0);
  ASN1_GENERALIZEDTIME* invalidity = ASN1_GENERALIZEDTIME_set(nullptr, 0);
  // The 1 marks the extension as critical. OpenSSL encodes the time into the extension, so the
  // time object remains the caller's and is freed next.
  X509_REVOKED_add1_ext_i2d(revoked, NID_invalidity_date, invalidity, 1, 0);
  ASN1_GENERALIZEDTIME_free(invalidity);
  EXPECT_FALSE(OpenSSL::IsSerialRevoked(X509_CRL_get_REVOKED(entry.Get()),
                                        X509_CRL_get0_extensions(entry.Get()), first));
}

TEST(RevocationLists, StackOperationsOwnOrFreeTheirElements) {
  const OpenSSL::X509CRLPtr older = test_signing::CRL("crl/older.crl");
  OpenSSL::X509CRLStackPtr none;
  OpenSSL::X509CRLPtr copy;
  // The failed push frees the copy it was handed (AddressSanitizer sees a
  // leak otherwise).
  EXPECT_THROW(OpenSSL::PushX509CRL(none, std::move(OpenSSL::DuplicateX509CRL(copy, older.Get()))),
               AddX509_CRLFailed);

  OpenSSL::X509CRLStackPtr stack;
  OpenSSL::CreateX509CRLStack(stack);
  OpenSSL::DuplicateX509CRL(copy, older.Get());
  // The plain pointer is kept because the move hands the list to the stack, and it is needed later
  // to name the element.
  X509_CRL* pushed = copy.Get();
  OpenSSL::PushX509CRL(stack, std::move(copy));
  OpenSSL::X509CRLPtr removed;
  // Elements are found by address, not by content: the stack holds a duplicate of this very list,
  // yet removing the original throws.
  EXPECT_THROW(OpenSSL::RemoveX509CRL(removed, stack, older.Get()), RemoveX509_CRLFailed);
  OpenSSL::RemoveX509CRL(removed, stack, pushed);
  // Removal passes ownership to the handle, so the same object stays alive outside the now empty
  // stack and is freed once.
  EXPECT_EQ(removed.Get(), pushed);
  EXPECT_EQ(sk_X509_CRL_num(stack.Get()), 0);
}

TEST(RevocationLists, AuthorityKeyIdentifierAndSignature) {
  const OpenSSL::X509CRLPtr older = test_signing::CRL("crl/older.crl");
  const OpenSSL::X509Ptr signer = test_pki::Certificate("crl-registrar.pem");
  OpenSSL::AuthorityKeyIdPtr keyId;
  OpenSSL::CRLAuthorityKeyId(keyId, older.Get());
  ASSERT_TRUE(keyId);
  EXPECT_EQ(ASN1_OCTET_STRING_cmp(keyId.Get()->keyid, X509_get0_subject_key_id(signer.Get())), 0);
  // The handle was filled just before; a null list must empty it rather than leave the earlier
  // identifier in place.
  OpenSSL::CRLAuthorityKeyId(keyId, nullptr);
  EXPECT_FALSE(keyId);

  OpenSSL::EVPKeyPtr key;
  // PublicKeyOf fills the handle it is given and returns it, so one handle serves for both
  // certificates. A wrong or null key gives false, not an exception.
  EXPECT_TRUE(OpenSSL::CRLSignatureVerifies(older.Get(), OpenSSL::PublicKeyOf(key, signer.Get()).Get()));
  const OpenSSL::X509Ptr other = test_pki::Certificate("registrar-sha256.pem");
  EXPECT_FALSE(OpenSSL::CRLSignatureVerifies(older.Get(), OpenSSL::PublicKeyOf(key, other.Get()).Get()));
  EXPECT_FALSE(OpenSSL::CRLSignatureVerifies(older.Get(), nullptr));
}

TEST(PKCS7Wrappers, SignedDataAndSignerMatch) {
  const OpenSSL::PKCS7Ptr signature = test_signing::Signature("signed/sha256.p7s");
  // The signed data and the signer info are borrowed from the signature, which therefore has to
  // live until the last match.
  PKCS7_SIGNED* signedData = OpenSSL::SignedDataOf(signature.Get());
  PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(signedData->signer_info, 0);
  EXPECT_TRUE(OpenSSL::IssuerAndSerialMatch(
      signer, test_pki::Certificate("site-action-sha256.pem").Get()));
  // Same issuer name, other serial number; same serial, other issuer.
  EXPECT_FALSE(OpenSSL::IssuerAndSerialMatch(
      signer, test_pki::Certificate("site-action-sha384.pem").Get()));
  EXPECT_FALSE(OpenSSL::IssuerAndSerialMatch(signer, nullptr));

  // A PKCS #7 object of another content type is refused with the same exception as a null one, so
  // callers have one failure to handle.
  OpenSSL::PKCS7Ptr enveloped(PKCS7_new());
  PKCS7_set_type(enveloped.Get(), NID_pkcs7_enveloped);
  EXPECT_THROW(OpenSSL::SignedDataOf(enveloped.Get()), WrongPKCS7Type);
  EXPECT_THROW(OpenSSL::SignedDataOf(nullptr), WrongPKCS7Type);
}

TEST(AttributeWrappers, SignedAttributesEncodeAsTheSignatureCoversThem) {
  const OpenSSL::PKCS7Ptr signature = test_signing::Signature("signed/sha256.p7s");
  const PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(PKCS7_get_signer_info(signature.Get()), 0);
  OpenSSL::X509AttributeStackPtr copies;
  OpenSSL::CreateX509AttributeStack(copies);
  // In reverse order: the encoding sorts them as DER requires.
  for (int i = sk_X509_ATTRIBUTE_num(signer->auth_attr); i-- != 0;) {
    // A new handle is made on each pass, because the push takes over the copy.
    OpenSSL::X509AttributePtr copy;
    OpenSSL::DuplicateX509Attribute(copy, sk_X509_ATTRIBUTE_value(signer->auth_attr, i));
    OpenSSL::PushX509Attribute(copies, std::move(copy));
  }
  const int size = OpenSSL::X509AttributeStackWrittenSize(copies.Get());
  // Three spare bytes follow the expected size, so the cursor check below shows that the writer
  // stops at the computed size and not at the end of the buffer.
  std::vector<std::uint8_t> written(static_cast<std::size_t>(size) + 3, 0xEE);
  ByteCursor cursor{written.data(), written.data() + written.size()};
  OpenSSL::WriteX509AttributeStack(cursor, copies.Get());
  EXPECT_EQ(cursor.position, written.data() + size);
  written.resize(static_cast<std::size_t>(size));
  EXPECT_EQ(written, test_signing::SignedAttributesDER(signer));

  // One byte less than the computed size has to be refused, as the cursor's end is the limit for
  // writing.
  ByteCursor tooSmall{written.data(), written.data() + size - 1};
  EXPECT_THROW(OpenSSL::WriteX509AttributeStack(tooSmall, copies.Get()),
               WriteX509AttributeStackFailed);
  OpenSSL::X509AttributeStackPtr none;
  EXPECT_THROW(OpenSSL::PushX509Attribute(none, OpenSSL::X509AttributePtr(X509_ATTRIBUTE_dup(
                                                    sk_X509_ATTRIBUTE_value(signer->auth_attr, 0)))),
               X509_ATTRIBUTE_push_Failed);
}

}  // namespace
