/*
 * Checks the wrappers for reading, comparing, encoding and collecting X.509 certificates.
 * Certificates come from PEM fixtures, and the cases follow them through name and serial readers,
 * key comparison, PEM and DER conversion, and finally stores and stacks. Much of the checking
 * concerns limits: values that are missing or too large, input that does not decode, and objects
 * that must stay alive after the stack they came from is gone.
 */
#include "crypto/x509/x509_certificate.h"

#include <string>

#include <gtest/gtest.h>
#include <openssl/x509.h>

#include "crypto/openssl/openssl_errors.h"
#include "crypto/x509/x509_stack.h"
#include "crypto/x509/x509_store.h"
#include "tests/crypto/test_pki.h"

namespace {

std::string Bytes(UTextRange<UTF8> text) { return std::string(text.begin(), text.end()); }

TEST(X509Names, FirstCommonNameAndRawBMPStringBytes) {
  const OpenSSL::X509Ptr two = test_pki::Certificate("names/two-common-names.pem");
  EXPECT_EQ(Bytes(OpenSSL::SubjectCommonName(two.Get())), "First Name");

  const OpenSSL::X509Ptr wide = test_pki::Certificate("names/bmp-common-name.pem");
  // The value is returned as stored, two big-endian bytes per character, with no conversion to
  // UTF-8. The explicit length of 8 is needed because the literal starts with a zero byte and
  // would otherwise give an empty string.
  EXPECT_EQ(Bytes(OpenSSL::SubjectCommonName(wide.Get())), std::string("\0W\0i\0d\0e", 8));

  const OpenSSL::X509Ptr site = test_pki::Certificate("site-first.pem");
  EXPECT_EQ(Bytes(OpenSSL::SubjectOrganization(site.Get())), "Quillon Test");
  // A subject without an organization reads as empty, just like a null certificate or name below.
  EXPECT_EQ(Bytes(OpenSSL::SubjectOrganization(two.Get())), "");
  EXPECT_EQ(Bytes(OpenSSL::SubjectCommonName(nullptr)), "");
  EXPECT_EQ(Bytes(OpenSSL::NameEntryText(nullptr, NID_commonName)), "");
}

TEST(X509Serial, FitsIn32BitsOrReadsMinusOne) {
  EXPECT_EQ(OpenSSL::SerialNumber(test_pki::Certificate("site-first.pem").Get()), 0x1234);
  // Serial numbers may be far longer than 32 bits; -1 is returned in place of a truncated value
  // that could equal another certificate's serial.
  EXPECT_EQ(OpenSSL::SerialNumber(test_pki::Certificate("names/serial-beyond-32-bits.pem").Get()),
            -1);
}

TEST(X509PublicKeys, SameKeyBitsWithOtherParametersDiffer) {
  const OpenSSL::X509Ptr a = test_pki::Certificate("names/two-common-names.pem");
  const OpenSSL::X509Ptr sameKey = test_pki::Certificate("names/site-custom-a.pem");
  const OpenSSL::X509Ptr otherKey = test_pki::Certificate("site-first.pem");
  EXPECT_TRUE(OpenSSL::SamePublicKey(a.Get(), sameKey.Get()));
  EXPECT_FALSE(OpenSSL::SamePublicKey(a.Get(), otherKey.Get()));
  EXPECT_FALSE(OpenSSL::SamePublicKey(a.Get(), nullptr));

  // The same key bits under an algorithm identifier without its NULL
  // parameters.
  OpenSSL::X509Ptr reparameterised;
  // The key is altered on a duplicate, so the original keeps its parameters for the comparison at
  // the end.
  OpenSSL::DuplicateX509(reparameterised, a.Get());
  X509_PUBKEY* key = X509_get_X509_PUBKEY(reparameterised.Get());
  const unsigned char* bits = nullptr;
  int length = 0;
  ASSERT_EQ(X509_PUBKEY_get0_param(nullptr, &bits, &length, nullptr, key), 1);
  // The bits still belong to the key, and the setter below takes ownership of the buffer it gets
  // while releasing the old one. Handing it the borrowed pointer would leave the key with freed
  // memory.
  auto* copy = static_cast<unsigned char*>(OPENSSL_memdup(bits, static_cast<std::size_t>(length)));
  // V_ASN1_UNDEF leaves the parameters out altogether, whereas V_ASN1_NULL would write an explicit
  // NULL.
  ASSERT_EQ(X509_PUBKEY_set0_param(key, OBJ_nid2obj(NID_rsaEncryption), V_ASN1_UNDEF, nullptr,
                                   copy, length),
            1);
  EXPECT_FALSE(OpenSSL::SamePublicKey(a.Get(), reparameterised.Get()));
}

TEST(X509Encoding, PEMAndDERRoundTrips) {
  test_pki::SetUpWithoutFips();
  // Two PEM blocks are joined to show that reading stops after the first; the comparison with
  // site-first.pem below confirms which one was taken.
  const std::string text = test_pki::ReadFile(test_pki::Path("site-first.pem")) +
                           test_pki::ReadFile(test_pki::Path("site-second.pem"));
  const OpenSSL::X509Ptr first =
      OpenSSL::X509FromPEM(UTextRange<UTF8>(std::string_view(text)));
  EXPECT_NE(OpenSSL::SubjectCommonName(first.Get()).Length(), 0U);
  // The output must match the file byte for byte, so the fixture may hold only the PEM block, with
  // OpenSSL's line lengths and line ends.
  EXPECT_EQ(OpenSSL::X509ToPEM(first.Get()), test_pki::ReadFile(test_pki::Path("site-first.pem")));

  const OpenSSL::DERBytes der = OpenSSL::X509ToDER(first.Get());
  OpenSSL::X509Ptr decoded;
  OpenSSL::X509FromDER(decoded, der.begin(), der.end);
  EXPECT_EQ(X509_cmp(decoded.Get(), first.Get()), 0);
}

TEST(X509Encoding, FailuresThrowTheirClasses) {
  test_pki::SetUpWithoutFips();
  OpenSSL::X509Ptr certificate;
  // The header announces a SEQUENCE of three bytes but only two follow, so decoding runs out of
  // input.
  const std::uint8_t garbage[] = {0x30, 0x03, 0x02, 0x01};
  EXPECT_THROW(OpenSSL::X509FromDER(certificate, garbage, garbage + sizeof garbage),
               CreateX509Failed);
  // Here the end lies before the beginning; such a range is refused with the same exception as
  // undecodable bytes.
  EXPECT_THROW(OpenSSL::X509FromDER(certificate, garbage + 1, garbage), CreateX509Failed);
  EXPECT_THROW(OpenSSL::X509FromPEM("no certificate here"), PEMReadX509Failed);
  EXPECT_THROW(OpenSSL::ReadPEMCertificateFile(
                   certificate, FileLocation(UTextRange<UTF8>("/nonexistent/cert.pem"))),
               BIO_read_filenameFailed);
  // Duplicating null is no failure: the handle is emptied and returned.
  EXPECT_TRUE(OpenSSL::DuplicateX509(certificate, nullptr).IsEmpty());
}

TEST(X509Stores, AddUnlessPresentAddsOnce) {
  const OpenSSL::X509Ptr root = test_pki::Certificate("roots/root-sha256.pem");
  const OpenSSL::X509Ptr other = test_pki::Certificate("roots/root-sha384.pem");
  OpenSSL::X509StorePtr store;
  OpenSSL::NewX509Store(store);
  EXPECT_FALSE(OpenSSL::X509StoreContains(store.Get(), root.Get()));
  OpenSSL::AddToX509StoreUnlessPresent(store.Get(), root.Get());
  OpenSSL::AddToX509StoreUnlessPresent(store.Get(), root.Get());
  EXPECT_TRUE(OpenSSL::X509StoreContains(store.Get(), root.Get()));
  EXPECT_FALSE(OpenSSL::X509StoreContains(store.Get(), other.Get()));
  // Two additions of the same root leave one object in the store.
  EXPECT_EQ(sk_X509_OBJECT_num(X509_STORE_get0_objects(store.Get())), 1);
}

TEST(X509Stacks, CopiesAndJoinsKeepOrderAndTakeReferences) {
  const OpenSSL::X509Ptr a = test_pki::Certificate("site-first.pem");
  const OpenSSL::X509Ptr b = test_pki::Certificate("site-second.pem");
  OpenSSL::X509StackPtr first;
  OpenSSL::CreateX509Stack(first);
  OpenSSL::PushX509(first, a.Get());
  OpenSSL::X509StackPtr joined;
  {
    OpenSSL::X509StackPtr second;
    // Copying a null stack has to give an empty but usable stack, since the push on the next line
    // needs one.
    OpenSSL::CopyX509Stack(second, nullptr);
    OpenSSL::PushX509(second, b.Get());
    OpenSSL::JoinX509Stacks(joined, first.Get(), second.Get());
  }
  // Both source stacks are gone by now, the second at the end of its block. The joined stack must
  // therefore hold references of its own, or its elements would depend on stacks already freed.
  first.Reset();
  ASSERT_EQ(sk_X509_num(joined.Get()), 2);
  // Equal addresses show that joining shares the certificates instead of duplicating them, with
  // the first stack's elements in front.
  EXPECT_EQ(sk_X509_value(joined.Get(), 0), a.Get());
  EXPECT_EQ(sk_X509_value(joined.Get(), 1), b.Get());
}

}  // namespace
