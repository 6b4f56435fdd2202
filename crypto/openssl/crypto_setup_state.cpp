#include "crypto/openssl/crypto_setup_state.h"

#include <openssl/crypto.h>

namespace {

struct CryptoSetUpState {
  CriticalSection lock;
  bool setUp = false;
};

// Made on first use and kept to the end of the process.
CryptoSetUpState& State() {
  static CryptoSetUpState state;
  return state;
}

// Frees the calling thread's OpenSSL state when the thread ends; every
// thread that asks the set-up registers one.
struct OpenSSLThreadStop {
  ~OpenSSLThreadStop() { OPENSSL_thread_stop(); }
};

void RegisterThreadStop() noexcept {
  static thread_local OpenSSLThreadStop stop;
  (void)stop;
}

// The lock, taken after the thread is registered.
CriticalSectionLock LockState() {
  RegisterThreadStop();
  return State().lock.Lock();
}

}  // namespace

CryptoSetUpAccess::CryptoSetUpAccess() : lock_(LockState()) {}

bool CryptoSetUpAccess::IsSetUp() const noexcept { return State().setUp; }

void CryptoSetUpAccess::SetSetUp(bool setUp) noexcept { State().setUp = setUp; }

bool IsCryptoSetUp() { return CryptoSetUpAccess().IsSetUp(); }

void RequireOpenSSLInitialized() {
  if (!IsCryptoSetUp()) throw OpenSSLNotInitialized();
}
