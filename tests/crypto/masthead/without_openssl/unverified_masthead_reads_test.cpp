// The unverified masthead reads in a process that never sets OpenSSL up, as
// at start-up before the crypto set-up.
#include <gtest/gtest.h>

#include <string>

#include "crypto/setup/crypto_setup.h"
#include "crypto/masthead/masthead_reader.h"
#include "crypto/masthead/not_a_masthead.h"
#include "crypto/mime/not_a_signed_message.h"

namespace {

FileLocation Masthead(const std::string& name) {
  const std::string path = std::string(OXL_TEST_PKI_DIR) + "/mastheads/" + name;
  return FileLocation(UTextRange<UTF8>(std::string_view(path)));
}

TEST(UnverifiedMastheadReads, FipsLevelAndCharsetsWithoutOpenSSL) {
  const struct {
    const char* file;
    int fipsLevel;
  } rows[] = {
      {"good-sha256.tkzp", 0},
      {"good-lf.tkzp", 0},
      {"fips-level-2.tkzp", 2},
      {"tampered.tkzp", 0},  // no signature is checked
      {"wrong-kind.tkzp", 0},
  };
  for (const auto& row : rows) {
    // The two functions have to agree: FIPS is required exactly when the level is not 0.
    EXPECT_EQ(MastheadFipsLevel(Masthead(row.file)), row.fipsLevel) << row.file;
    EXPECT_EQ(MastheadRequiresFips(Masthead(row.file)), row.fipsLevel != 0) << row.file;
    // Preset to a value that no row expects, so that a read which left either string alone would
    // fail.
    std::string report = "old", ktd = "old";
    ReadMastheadCharsets(Masthead(row.file), report, ktd);
    EXPECT_EQ(report, "utf-8") << row.file;
    EXPECT_EQ(ktd, "windows-1252") << row.file;
  }
  MastheadHeaderSet headers;
  ReadMastheadHeaderSetUnverified(headers, Masthead("tls-ciphers.tkzp"));
  EXPECT_EQ(std::string(headers.tlsCiphers.begin(), headers.tlsCiphers.Length()),
            "ECDHE-RSA-AES256-GCM-SHA384");
  EXPECT_EQ(headers.siteName.Text(), "Action Site");
  // Comes after the reads on purpose: a read that set the library up on demand would be caught
  // here.
  EXPECT_FALSE(IsCryptoSetUp());
}

// Three failures that a caller can meet: a file that is no signed message, one that is no
// masthead, and one that does not exist. The first two have exception types of their own, while
// for the missing file any exception will do.
TEST(UnverifiedMastheadReads, Failures) {
  EXPECT_THROW(MastheadFipsLevel(Masthead("not-signed.tkzp")), NotASignedMessage);
  EXPECT_THROW(MastheadRequiresFips(Masthead("not-a-masthead.tkzp")), NotAMasthead);
  std::string report, ktd;
  EXPECT_ANY_THROW(ReadMastheadCharsets(Masthead("missing.tkzp"), report, ktd));
  // The paths that throw must not have set the library up either.
  EXPECT_FALSE(IsCryptoSetUp());
}

}  // namespace
