/*
 * Keeps the signer list in one function-local static, whose first construction C++ makes
 * thread-safe. Each access takes the list's mutex, and readers work on a copy, so no lock is held
 * while they use the signers.
 */
#include "crypto/masthead/repository_site_signers.h"

#include <mutex>

RepositorySiteSigner::~RepositorySiteSigner() = default;

namespace {

struct SignerList {
  std::mutex mutex;
  std::vector<RepositorySiteSigners::Entry> entries;
};

SignerList& List() {
  static SignerList list;
  return list;
}

}  // namespace

std::vector<RepositorySiteSigners::Entry> RepositorySiteSigners::Snapshot() {
  SignerList& list = List();
  const std::lock_guard<std::mutex> lock(list.mutex);
  return list.entries;
}

void RepositorySiteSigners::Add(Entry entry) {
  SignerList& list = List();
  const std::lock_guard<std::mutex> lock(list.mutex);
  list.entries.push_back(std::move(entry));
}

void RepositorySiteSigners::Clear() {
  SignerList& list = List();
  std::vector<Entry> released;
  {
    const std::lock_guard<std::mutex> lock(list.mutex);
    // Moves the entries out so that a signer destroyed with its last reference may use this list
    // itself without deadlocking on the mutex.
    released.swap(list.entries);
  }
  // The entries are released outside the lock.
}
