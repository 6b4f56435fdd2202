/*
 * Answers whether a digest name is allowed, from one process-wide list that is filled when the
 * object is made.
 */
#include "crypto/x509/allowed_digest_algorithms.h"

#include "base/strings/ascii.h"

AllowedDigestAlgorithms::AllowedDigestAlgorithms() {
  names_.Add("sha384");
  names_.Add("sha256");
}

AllowedDigestAlgorithms& AllowedDigestAlgorithms::Instance() {
  static AllowedDigestAlgorithms instance;
  return instance;
}

bool AllowedDigestAlgorithms::Contains(const UTextRange<UTF8>& name) {
  HashAlgorithmNameList names;
  {
    // The lock covers only the copying of the list; the comparisons below run on the copy without
    // holding it.
    CriticalSectionLock lock = lock_.Lock();
    names = names_;
  }
  if (name.IsEmpty()) return false;
  for (const CopiedUString<UTF8>& allowed : names.Names()) {
    if (Ascii::EqualIgnoringCase(allowed.Text(), name)) return true;
  }
  return false;
}
