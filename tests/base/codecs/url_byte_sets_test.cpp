/*
 * Compares three URL byte sets with member lists written out by hand, asking about each of the 256
 * byte values, so a surplus member fails as surely as one left out.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "base/codecs/url_byte_sets.h"

namespace {

// RFC 3986: unreserved, sub-delims, ":" and "@" (pchar), plus "%".
const std::string kAlphanumerics =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Must stay below kAlphanumerics, since globals in one file are initialized in order of
// definition.
const std::string kPathSegment = kAlphanumerics + "-._~" + "!$&'()*+,;=" + ":@" + "%";

TEST(URLByteSets, ExactMembers) {
  std::string noColon = kPathSegment;
  noColon.erase(noColon.find(':'), 1);
  struct Row {
    const char* name;
    const ByteSet& set;
    std::string members;
  } rows[] = {
      {"URLPathSegmentCharacters", URLPathSegmentCharacters(), kPathSegment},
      {"URLQueryCharacters", URLQueryCharacters(), kPathSegment + "/?"},
      {"URLSegmentNoColonCharacters", URLSegmentNoColonCharacters(), noColon},
  };
  for (const Row& row : rows) {
    for (unsigned b = 0; b != 256; ++b) {
      bool expected = b != 0 && row.members.find(static_cast<char>(b)) != std::string::npos;
      EXPECT_EQ(row.set.Contains(static_cast<std::uint8_t>(b)), expected) << row.name << " byte " << b;
    }
  }
  // Bytes that must be escaped everywhere.
  for (char c : std::string(" \"#<>[]\\^`{|}\x7F\x80\xFF")) {
    // The query list holds the members of the other two lists as well, so a byte refused here
    // belongs in none of them.
    EXPECT_FALSE(URLQueryCharacters().Contains(c)) << static_cast<int>(static_cast<unsigned char>(c));
  }
}

}  // namespace
