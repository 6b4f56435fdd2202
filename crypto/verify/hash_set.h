// HashSet: a DataReceiver that computes, in one pass, every digest that a
// message announced (its micalg), so that each signer is checked against
// the digest of its own algorithm.
#pragma once

#include <map>
#include <memory>

#include "base/pipeline/data_receiver.h"
#include "crypto/x509/hash_algorithm_names.h"
#include "crypto/verify/openssl_hash_receiver.h"

class HashSet : public DataReceiver {
 public:
  // One receiver per NID, in ascending order, with the digest that
  // OpenSSL::DigestByNID gives (null when unsupported), replacing those of
  // an earlier message. Called before Begin. Throws OpenSSLNotInitialized.
  void Assign(const DigestNIDSet& nids);

  // The receiver of the NID, or null.
  OpenSSLHashReceiver* Find(int nid) const noexcept;

  // Passed on to every receiver.
  void Begin() override;
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  void End() override;

  const DigestNIDSet& NIDs() const noexcept { return nids_; }

 private:
  DigestNIDSet nids_;
  std::map<int, std::unique_ptr<OpenSSLHashReceiver>> receivers_;
};
