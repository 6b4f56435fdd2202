/*
 * Checks the mapping between digest names and NIDs in both directions, and the parsing of a
 * comma-separated micalg list into a NID set. The name cases call the lookups directly, while the
 * receiver cases push bytes through the stage that SetTarget returns and then look at the set it
 * filled. The allow-list case uses the shared instance and shows it to be stricter about spelling
 * than the NID lookup.
 */
#include "crypto/x509/hash_algorithm_names.h"

#include <string>

#include <gtest/gtest.h>

#include "base/errors/data_overflow.h"
#include "crypto/x509/allowed_digest_algorithms.h"
#include "crypto/verify/hash_algorithm_receiver.h"

namespace {

std::string Text(UTextRange<UTF8> text) { return std::string(text.begin(), text.end()); }

TEST(HashAlgorithmNIDTest, NamesMapToNIDs) {
  const struct {
    const char* name;
    int nid;
  } cases[] = {
      {"sha-1", 64},        {"SHA1", 64},          {"rsa-sha1", 64},     {"pgp-sha1", 64},
      {"md5", 4},           {"RSA-MD5", 4},        {"SHA-256", 672},     {"sha256", 672},
      {"rsa-sha256", 672},  {"PGP-SHA-256", 672},  {"sha224", 675},      {"Sha-384", 673},
      {"sha512", 674},
      {"sha", 0},           // nothing after the family
      {"sha-", 0},          // nor after the dash
      {"pgp-rsa-sha256", 0},  // only one prefix is dropped
      {"sha3-256", 0},      {"sha_256", 0},        {"sha256 ", 0},       {"md5x", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(HashAlgorithmNID(c.name), c.nid) << c.name;
}

TEST(HashAlgorithmNameTest, CanonicalNamesAndUnknownNIDs) {
  EXPECT_EQ(Text(HashAlgorithmName(675)), "sha224");
  EXPECT_EQ(Text(HashAlgorithmName(673)), "sha384");
  try {
    HashAlgorithmName(0);
    FAIL() << "no exception";
  } catch (const InvalidHashAlgorithmNID& error) {
    EXPECT_EQ(Text(error.Message()), "Invalid hash algorithm NID (0)");
  }
  EXPECT_TRUE(IsKnownHashAlgorithmNID(4));
  EXPECT_FALSE(IsKnownHashAlgorithmNID(257));
}

TEST(HashAlgorithmNameListTest, RefusesUnknownNames) {
  HashAlgorithmNameList list;
  list.Add("SHA-256");
  try {
    list.Add("sha3-256");
    FAIL() << "no exception";
  } catch (const InvalidHashAlgorithmName& error) {
    EXPECT_EQ(Text(error.Message()), "Invalid hash algorithm name (sha3-256)");
  }
  ASSERT_EQ(list.Names().size(), 1U);
}

TEST(AllowedDigestAlgorithmsTest, OnlySHA256AndSHA384) {
  AllowedDigestAlgorithms& allowed = AllowedDigestAlgorithms::Instance();
  EXPECT_TRUE(allowed.Contains("SHA256"));
  EXPECT_TRUE(allowed.Contains("sha384"));
  EXPECT_FALSE(allowed.Contains("sha1"));
  EXPECT_FALSE(allowed.Contains("sha512"));
  // HashAlgorithmNID maps "sha-256" to 672, but the allow-list takes only the undashed spelling.
  // Letter case is still ignored, as "SHA256" above shows.
  EXPECT_FALSE(allowed.Contains("sha-256"));
  EXPECT_FALSE(allowed.Contains(""));
}

DigestNIDSet ParseMicalg(const std::string& text, std::size_t chunk) {
  // The set starts with a foreign member, so an equal result also proves that old contents are
  // gone, even for empty text where Receive is never called.
  DigestNIDSet set{999};
  HashAlgorithmReceiver receiver;
  DataReceiver& stage = receiver.SetTarget(set);
  stage.Begin();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // chunk must not be 0, or i would never advance. The minimum keeps the last piece inside the
  // text: 33 bytes with chunk 100 arrive as a single piece of 33.
  for (std::size_t i = 0; i < text.size(); i += chunk) {
    stage.Receive(bytes + i, bytes + std::min(text.size(), i + chunk));
  }
  stage.End();
  return set;
}

TEST(HashAlgorithmReceiverTest, MicalgListInAnyChunking) {
  const std::string micalg = " SHA-256 , sha384,,bogus, sha-512";
  for (std::size_t chunk : {1U, 3U, 100U}) {
    EXPECT_EQ(ParseMicalg(micalg, chunk), (DigestNIDSet{672, 673, 674})) << chunk;
  }
  // White space inside a name is dropped too: the eight bytes arrive as four pairs and read as
  // "sha-1", hence 64.
  EXPECT_EQ(ParseMicalg("sh\ta-\r\n1", 2), (DigestNIDSet{64}));
  EXPECT_EQ(ParseMicalg("", 1), DigestNIDSet{});
}

TEST(HashAlgorithmReceiverTest, NameOver20BytesOverflowsKeepingEarlierNIDs) {
  DigestNIDSet set;
  HashAlgorithmReceiver receiver;
  receiver.SetTarget(set).Begin();
  // The second name has 21 bytes, one over the limit. The comma has already completed "md5", so
  // its NID 4 stays in the set when the exception leaves Receive.
  const std::string text = "md5,sha256sha256sha256sha";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  EXPECT_THROW(receiver.Receive(bytes, bytes + text.size()), DataOverflow);
  EXPECT_EQ(set, (DigestNIDSet{4}));
}

}  // namespace
