// The default build embeds no certificates: it refuses every masthead.
#include <gtest/gtest.h>

#include "crypto/x509/built_in_roots.h"
#include "crypto/x509/equivalent_issuer_table.h"
#include "crypto/masthead/masthead_signature_policy.h"

TEST(BuiltInRootsDefaultBuild, RootsAndEquivalentIssuersAreEmpty) {
  OpenSSL::X509Ptr sha256;
  OpenSSL::X509Ptr sha384;
  EXPECT_TRUE(OpenSSL::BuiltInRootSHA256(sha256).IsEmpty());
  EXPECT_TRUE(OpenSSL::BuiltInRootSHA384(sha384).IsEmpty());
  EXPECT_TRUE(SiteCertificate::EquivalentIssuerTable().empty());
}

// With nothing to trust, no signer's chain can be verified.
TEST(BuiltInRootsDefaultBuild, MastheadTrustStoreIsEmpty) {
  MastheadHeaderSet headers;
  MastheadKindMask mask = 6;
  MastheadSignaturePolicy policy;
  policy.SetUp(&headers, mask);
  EXPECT_EQ(sk_X509_OBJECT_num(X509_STORE_get0_objects(policy.TrustStore())), 0);
}
