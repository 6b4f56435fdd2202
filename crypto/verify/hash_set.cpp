/*
 * Fans one stream of bytes out to a receiver per NID, so that several digests come from a single
 * pass; Assign chooses the receivers before the stream begins.
 */
#include "crypto/verify/hash_set.h"

#include "crypto/x509/digest_table.h"

void HashSet::Assign(const DigestNIDSet& nids) {
  nids_ = nids;
  // The map owns the receivers, so pointers that Find gave out earlier dangle from here on.
  receivers_.clear();
  for (const int nid : nids_) {
    receivers_[nid] = std::make_unique<OpenSSLHashReceiver>(nid, OpenSSL::DigestByNID(nid));
  }
}

OpenSSLHashReceiver* HashSet::Find(int nid) const noexcept {
  const auto found = receivers_.find(nid);
  return found == receivers_.end() ? nullptr : found->second.get();
}

void HashSet::Begin() {
  for (auto& [nid, receiver] : receivers_) receiver->Begin();
}

void HashSet::Receive(const std::uint8_t* begin, const std::uint8_t* end) {
  for (auto& [nid, receiver] : receivers_) receiver->Receive(begin, end);
}

void HashSet::End() {
  for (auto& [nid, receiver] : receivers_) receiver->End();
}
