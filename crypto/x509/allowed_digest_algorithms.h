// The process-wide list of digest names allowed for signatures: "sha384"
// and "sha256".
#pragma once

#include "base/strings/utext_range.h"
#include "crypto/x509/hash_algorithm_names.h"
#include "base/sync/critical_section.h"

class AllowedDigestAlgorithms {
 public:
  // The process-wide object, made on first use.
  static AllowedDigestAlgorithms& Instance();

  // Whether the name equals an allowed name, folding A-Z to a-z; an empty
  // name never is.
  bool Contains(const UTextRange<UTF8>& name);

 private:
  AllowedDigestAlgorithms();

  CriticalSection lock_;
  HashAlgorithmNameList names_;
};
