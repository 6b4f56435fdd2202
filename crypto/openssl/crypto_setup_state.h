// Whether OpenSSL is set up for this process: what everything that needs
// OpenSSL asks before it calls it. The set-up itself (crypto_setup.h) and
// every question about it take one process-wide lock, so a question waits
// for a set-up under way.
#pragma once

#include "base/strings/debuggable_exception.h"
#include "base/sync/critical_section.h"

// Whether a SetUpCrypto call has succeeded.
bool IsCryptoSetUp();

// Throws OpenSSLNotInitialized unless a SetUpCrypto call has succeeded.
void RequireOpenSSLInitialized();

class OpenSSLNotInitialized : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("OpenSSLNotInitialized")
};

// The set-up state, held under its lock for as long as the object lives:
// for the set-up, which alone changes it, and for the questions about
// OpenSSL's state. Taking it also registers the calling thread to free its
// OpenSSL state when the thread ends.
class CryptoSetUpAccess {
 public:
  CryptoSetUpAccess();
  CryptoSetUpAccess(const CryptoSetUpAccess&) = delete;
  CryptoSetUpAccess& operator=(const CryptoSetUpAccess&) = delete;

  bool IsSetUp() const noexcept;
  void SetSetUp(bool setUp) noexcept;

 private:
  CriticalSectionLock lock_;
};
