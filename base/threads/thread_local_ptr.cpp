#include "base/threads/thread_local_ptr.h"

#include "base/errors/windows_error.h"
#include "win32/error_codes.h"
#include "win32/tls.h"

win32::DWORD AllocateThreadLocalIndex() {
  const win32::DWORD index = win32::TlsAlloc();
  if (index == win32::TLS_OUT_OF_INDEXES) {
    Windows::ThrowLastError();
    throw Windows::Error(win32::ERROR_NOT_ENOUGH_MEMORY);  // failed without saying why
  }
  return index;
}

void FreeThreadLocalIndex(win32::DWORD index) {
  if (!win32::TlsFree(index)) Windows::ThrowLastError();
}

void* GetThreadLocalValue(win32::DWORD index) {
  void* value = win32::TlsGetValue(index);
  // The last error tells a failure from a null value.
  if (value == nullptr) Windows::ThrowLastError();
  return value;
}

void SetThreadLocalValue(win32::DWORD index, void* value) {
  if (!win32::TlsSetValue(index, value)) {
    // Always throws: a caller that went on would dispose of a value that is
    // still in the slot.
    Windows::ThrowLastError();
    throw Windows::Error(win32::ERROR_INVALID_PARAMETER);
  }
}
