// The default build embeds no certificates: it refuses every masthead.
#include <gtest/gtest.h>

#include "crypto/built_in_roots.h"
#include "crypto/equivalent_issuer_table.h"

TEST(BuiltInRootsDefaultBuild, RootsAndEquivalentIssuersAreEmpty) {
  OpenSSL::X509Ptr sha256;
  OpenSSL::X509Ptr sha384;
  EXPECT_TRUE(OpenSSL::BuiltInRootSHA256(sha256).IsEmpty());
  EXPECT_TRUE(OpenSSL::BuiltInRootSHA384(sha384).IsEmpty());
  EXPECT_TRUE(SiteCertificate::EquivalentIssuerTable().empty());
}
