// RepositorySiteSigners: the process-wide list of repository signers whose
// certificates the masthead signature policy trusts and tries as repository
// site signers. The list is made on first use and kept to the end of the
// process; readers take snapshots under its mutex, so an entry stays alive
// for as long as a snapshot holds it. The program adds no entries: the list
// is empty unless a test fills it.
#pragma once

#include <vector>

#include "base/sync/sharing_ptr.h"
#include "crypto/openssl/openssl_holders.h"

// One repository signer.
class RepositorySiteSigner {
 public:
  virtual ~RepositorySiteSigner();

  // A new reference to the signer's certificate; empty when it cannot be
  // obtained.
  virtual OpenSSL::X509Ptr Certificate() const = 0;
};

class RepositorySiteSigners {
 public:
  using Entry = SharingPtr<RepositorySiteSigner>;

  // A copy of the list (each copy shares its entry), taken under the
  // mutex. A failure to lock throws std::system_error.
  static std::vector<Entry> Snapshot();

  // Appends an entry and empties the list, under the mutex; for tests.
  static void Add(Entry entry);
  static void Clear();
};
