// Kernel objects and their handles. Every object that a HANDLE names (files,
// events, threads) derives from KernelObject and lives in one process-wide
// handle table, so a single CloseHandle serves all kinds and a handle that is
// not open is refused (ERROR_INVALID_HANDLE) instead of being dereferenced.
#pragma once

#include <memory>

#include "win32/win32_types.h"

namespace win32 {

// Accepted by the functions that create objects; only null, or a structure
// without a security descriptor, is meaningful here (handles are never
// inherited by other processes).
struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  void* lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

class KernelObject {
 public:
  enum class Kind : unsigned char { File, Event, Thread };

  explicit KernelObject(Kind kind) noexcept : kind_(kind) {}
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
  // Releases the object's resources; runs when the last handle is closed and
  // no call is using the object any more.
  virtual ~KernelObject() = default;

  Kind kind() const noexcept { return kind_; }

 private:
  Kind kind_;
};

// Enters object in the handle table and returns its new handle (never null,
// never INVALID_HANDLE_VALUE). Null with ERROR_NOT_ENOUGH_MEMORY when the
// table cannot grow; object is then released.
HANDLE NewHandle(std::shared_ptr<KernelObject> object) noexcept;

// The object behind an open handle, kept alive for the caller while it uses
// it; null for a handle that is not open. Sets no error.
std::shared_ptr<KernelObject> ObjectFromHandle(HANDLE handle) noexcept;

// The same, null also when the object is not of the given kind.
template <class T>
std::shared_ptr<T> ObjectFromHandle(HANDLE handle, KernelObject::Kind kind) noexcept {
  std::shared_ptr<KernelObject> object = ObjectFromHandle(handle);
  if (object == nullptr || object->kind() != kind) return nullptr;
  return std::static_pointer_cast<T>(std::move(object));
}

// Closes the handle; the object is deleted once no call is using it.
// FALSE with ERROR_INVALID_HANDLE for a handle that is not open (also for
// INVALID_HANDLE_VALUE). The current thread's pseudo handle gives TRUE.
BOOL CloseHandle(HANDLE handle) noexcept;

}  // namespace win32
