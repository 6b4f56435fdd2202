/*
 * Checks that a set of running digests, chosen by NID, gives the hex text kept in reference files
 * and reports a digest it cannot compute by an exception. The calls go Assign, Begin, Receive for
 * each piece, End, then Find.
 */
#include "crypto/verify/hash_set.h"

#include <string>

#include <gtest/gtest.h>
#include <openssl/obj_mac.h>

#include "crypto/openssl/openssl_errors.h"
#include "tests/crypto/test_pki.h"

namespace {

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The digests of the content, fed in pieces, equal openssl dgst's.
TEST(HashSet, DigestsEqualOpenSSLDgstInOnePass) {
  test_pki::SetUpWithoutFips();
  const std::string content = test_pki::ReadFile(test_pki::Path("signed/content.txt"));
  HashSet digests;
  digests.Assign({NID_sha384, NID_sha256});
  // The second round reuses the object without a new Assign, so Begin must drop the first round's
  // state or the digests would differ.
  for (int round = 0; round < 2; ++round) {
    digests.Begin();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
    digests.Receive(bytes, bytes + 5);
    // An empty piece, begin equal to end, must change nothing.
    digests.Receive(bytes + 5, bytes + 5);
    digests.Receive(bytes + 5, bytes + content.size());
    digests.End();
    EXPECT_EQ(digests.Find(NID_sha256)->Value().HexText(),
              FirstLine(test_pki::ReadFile(test_pki::Path("signed/content.sha256"))));
    EXPECT_EQ(digests.Find(NID_sha384)->Value().HexText(),
              FirstLine(test_pki::ReadFile(test_pki::Path("signed/content.sha384"))));
  }
  EXPECT_EQ(digests.Find(NID_sha512), nullptr);
}

TEST(HashSet, AnUnsupportedDigestFailsAtBegin) {
  test_pki::SetUpWithoutFips();
  HashSet digests;
  digests.Assign({NID_sha3_256});
  ASSERT_NE(digests.Find(NID_sha3_256), nullptr);
  EXPECT_THROW(digests.Begin(), NewDigestBIOFailed);
}

}  // namespace
