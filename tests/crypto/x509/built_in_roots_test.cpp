/*
 * Compares the two root certificates built into the test build with the PEM files they should
 * equal, then checks that callers share one certificate object with independent references.
 */
#include "crypto/x509/built_in_roots.h"

#include <gtest/gtest.h>
#include <openssl/x509.h>

#include "tests/crypto/test_pki.h"

namespace {

TEST(BuiltInRoots, TheTestBuildEmbedsTheTestPKIRoots) {
  const OpenSSL::X509Ptr sha256File = test_pki::Certificate("roots/root-sha256.pem");
  const OpenSSL::X509Ptr sha384File = test_pki::Certificate("roots/root-sha384.pem");
  OpenSSL::X509Ptr sha256;
  OpenSSL::X509Ptr sha384;
  ASSERT_FALSE(OpenSSL::BuiltInRootSHA256(sha256).IsEmpty());
  ASSERT_FALSE(OpenSSL::BuiltInRootSHA384(sha384).IsEmpty());
  EXPECT_EQ(X509_cmp(sha256.Get(), sha256File.Get()), 0);
  EXPECT_EQ(X509_cmp(sha384.Get(), sha384File.Get()), 0);

  // Each call hands out a reference of its own.
  OpenSSL::X509Ptr again;
  OpenSSL::BuiltInRootSHA256(again);
  EXPECT_EQ(again.Get(), sha256.Get());
  // Gives up only the first reference; the second must keep the certificate alive for the
  // comparison.
  sha256.Reset();
  EXPECT_EQ(X509_cmp(again.Get(), sha256File.Get()), 0);
}

}  // namespace
