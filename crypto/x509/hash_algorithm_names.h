// Digest algorithm names and their OpenSSL NIDs: 4 md5, 64 sha1, 672 sha256,
// 673 sha384, 674 sha512, 675 sha224; 0 means unknown.
#pragma once

#include <set>
#include <vector>

#include "base/strings/copied_ustring.h"
#include "base/errors/exception_pl.h"
#include "base/strings/utext_range.h"

namespace Ascii {

// Whether the text starts with the prefix, folding only A-Z to a-z; an empty
// prefix always matches.
bool StartsWithIgnoringCase(const UTextRange<UTF8>& text, const UTextRange<UTF8>& prefix) noexcept;

}  // namespace Ascii

// The NID of a digest name, 0 when not recognised. One "pgp-" or "rsa-"
// prefix is dropped; then "md5", or "sha" with an optional "-" and one of
// 1, 224, 256, 384, 512 (letters in any case): SHA-256, sha256, rsa-sha256
// and PGP-SHA-256 all give 672.
int HashAlgorithmNID(const UTextRange<UTF8>& name) noexcept;

// The canonical lower-case name of a known NID. Throws
// InvalidHashAlgorithmNID for any other.
UTextRange<UTF8> HashAlgorithmName(int nid);

// True exactly for the six NIDs above.
bool IsKnownHashAlgorithmNID(int nid) noexcept;

// An ordered set of NIDs; 0 is never inserted.
using DigestNIDSet = std::set<int>;

// An ordered list of digest names, each checked when added.
class HashAlgorithmNameList {
 public:
  // Appends a copy of the name. Throws InvalidHashAlgorithmName when
  // HashAlgorithmNID does not know it.
  void Add(const UTextRange<UTF8>& name);
  const std::vector<CopiedUString<UTF8>>& Names() const noexcept { return names_; }

 private:
  std::vector<CopiedUString<UTF8>> names_;
};

// "Invalid hash algorithm NID (<nid>)", the NID as an unsigned number.
class InvalidHashAlgorithmNID : public ExceptionPL {
 public:
  explicit InvalidHashAlgorithmNID(int nid);
  OXL_EXCEPTION_TYPE_NAME("InvalidHashAlgorithmNID")
};

// "Invalid hash algorithm name (<name>)".
class InvalidHashAlgorithmName : public ExceptionPL {
 public:
  explicit InvalidHashAlgorithmName(const UTextRange<UTF8>& name);
  OXL_EXCEPTION_TYPE_NAME("InvalidHashAlgorithmName")
};
