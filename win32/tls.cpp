#include "win32/tls.h"

#include <atomic>
#include <climits>

#include <pthread.h>

#include "win32/error_codes.h"
#include "win32/last_error.h"

namespace win32 {
namespace {

// A slot is a POSIX thread-specific key; its index is the key's value. The
// C library never reuses a key's old values for a new key, which gives the
// Win32 rule that a reallocated slot starts with null everywhere.
constexpr DWORD kMaxKeys = PTHREAD_KEYS_MAX;

std::atomic<bool>& Allocated(DWORD index) {
  static std::atomic<bool> allocated[kMaxKeys] = {};
  return allocated[index];
}

bool IsAllocated(DWORD index) {
  return index < kMaxKeys && Allocated(index).load(std::memory_order_acquire);
}

}  // namespace

DWORD TlsAlloc() noexcept {
  pthread_key_t key;
  if (pthread_key_create(&key, nullptr) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return TLS_OUT_OF_INDEXES;
  }
  if (key >= kMaxKeys) {  // not expected of the C library; refuse rather than guess
    pthread_key_delete(key);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return TLS_OUT_OF_INDEXES;
  }
  const auto index = static_cast<DWORD>(key);
  Allocated(index).store(true, std::memory_order_release);
  return index;
}

BOOL TlsFree(DWORD index) noexcept {
  bool expected = true;
  if (index >= kMaxKeys || !Allocated(index).compare_exchange_strong(expected, false)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pthread_key_delete(static_cast<pthread_key_t>(index));
  return TRUE;
}

void* TlsGetValue(DWORD index) noexcept {
  if (!IsAllocated(index)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* value = pthread_getspecific(static_cast<pthread_key_t>(index));
  SetLastError(ERROR_SUCCESS);
  return value;
}

BOOL TlsSetValue(DWORD index, void* value) noexcept {
  if (!IsAllocated(index)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pthread_setspecific(static_cast<pthread_key_t>(index), value) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

}  // namespace win32
