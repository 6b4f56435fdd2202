/*
 * Maps digest names to OpenSSL NIDs and back. Parsing strips an optional prefix and the "sha"
 * stem, then compares what is left with the suffixes of a small table, with md5 handled apart; the
 * reverse lookups walk the same table by NID. The name list lets a name in only when the parser
 * recognises it.
 */
#include "crypto/x509/hash_algorithm_names.h"

#include <string>

#include "base/strings/ascii.h"

namespace Ascii {

bool StartsWithIgnoringCase(const UTextRange<UTF8>& text, const UTextRange<UTF8>& prefix) noexcept {
  if (text.Length() < prefix.Length()) return false;
  for (std::size_t i = 0; i < prefix.Length(); ++i) {
    if (LowerByte(static_cast<std::uint8_t>(text[i])) !=
        LowerByte(static_cast<std::uint8_t>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace Ascii

namespace {

struct KnownDigest {
  int nid;
  const char* name;
  const char* shaSuffix;  // what follows "sha" or "sha-"; null for md5
};

constexpr KnownDigest kKnownDigests[] = {
    {64, "sha1", "1"},     {675, "sha224", "224"}, {672, "sha256", "256"},
    {673, "sha384", "384"}, {674, "sha512", "512"}, {4, "md5", nullptr},
};

UTextRange<UTF8> Rest(const UTextRange<UTF8>& text, std::size_t skip) {
  return UTextRange<UTF8>(text.begin() + skip, text.end());
}

}  // namespace

int HashAlgorithmNID(const UTextRange<UTF8>& name) noexcept {
  UTextRange<UTF8> rest = name;
  if (Ascii::StartsWithIgnoringCase(rest, "pgp-") || Ascii::StartsWithIgnoringCase(rest, "rsa-")) {
    // "RSA-SHA-256" becomes "SHA-256", then "-256", then "256", which gives 672. Only one prefix
    // goes: "pgp-rsa-sha1" still starts with "rsa-" here and gives 0.
    rest = Rest(rest, 4);
  }
  // The length test is needed because the prefix test alone would also accept "md5x".
  if (rest.Length() == 3 && Ascii::StartsWithIgnoringCase(rest, "md5")) return 4;
  if (!Ascii::StartsWithIgnoringCase(rest, "sha")) return 0;
  rest = Rest(rest, 3);
  if (!rest.IsEmpty() && rest[0] == '-') rest = Rest(rest, 1);
  for (const KnownDigest& digest : kKnownDigests) {
    // The suffix must match as a whole, so "sha" alone, which leaves an empty rest, and "sha2567"
    // both give 0.
    if (digest.shaSuffix != nullptr && rest == UTextRange<UTF8>(digest.shaSuffix)) {
      return digest.nid;
    }
  }
  return 0;
}

UTextRange<UTF8> HashAlgorithmName(int nid) {
  for (const KnownDigest& digest : kKnownDigests) {
    if (digest.nid == nid) return UTextRange<UTF8>(digest.name);
  }
  throw InvalidHashAlgorithmNID(nid);
}

bool IsKnownHashAlgorithmNID(int nid) noexcept {
  for (const KnownDigest& digest : kKnownDigests) {
    if (digest.nid == nid) return true;
  }
  return false;
}

void HashAlgorithmNameList::Add(const UTextRange<UTF8>& name) {
  if (HashAlgorithmNID(name) == 0) throw InvalidHashAlgorithmName(name);
  names_.emplace_back(name);
}

// The cast prints a negative NID as a large number: -1 appears as 4294967295.
InvalidHashAlgorithmNID::InvalidHashAlgorithmNID(int nid)
    : ExceptionPL(UTextRange<UTF8>(std::string_view(
          "Invalid hash algorithm NID (" + std::to_string(static_cast<unsigned>(nid)) + ")"))) {}

InvalidHashAlgorithmName::InvalidHashAlgorithmName(const UTextRange<UTF8>& name)
    : ExceptionPL(UTextRange<UTF8>(std::string_view(
          "Invalid hash algorithm name (" + std::string(name.begin(), name.end()) + ")"))) {}
