// The process's table of handles: a HANDLE names an object of the layer (an
// open file, a directory search) until it is closed. Handle values are never
// reused, so a stale or made-up handle is refused with ERROR_INVALID_HANDLE
// instead of reaching another object.
#pragma once

#include <memory>

#include "platform/win32/win32_types.h"

namespace win32 {

// An object that a handle names. It lives while the table or a call in
// progress holds it: closing a handle while another thread uses it is safe.
class HandleObject {
 public:
  virtual ~HandleObject() = default;
  // False for objects that have their own close function (FindClose):
  // CloseHandle refuses them as Windows does.
  virtual bool ClosedByCloseHandle() const noexcept { return true; }
};

// Enters the object and returns its new handle (never null nor
// INVALID_HANDLE_VALUE); null with ERROR_NOT_ENOUGH_MEMORY when the table
// cannot grow.
HANDLE InsertHandle(std::shared_ptr<HandleObject> object) noexcept;

// The object of a handle, or null.
std::shared_ptr<HandleObject> FindHandleObject(HANDLE handle) noexcept;

// Removes the handle and returns its object, or null when the handle is not in
// the table or, with closedByCloseHandle, names an object that CloseHandle
// must not close.
std::shared_ptr<HandleObject> RemoveHandle(HANDLE handle, bool closedByCloseHandle) noexcept;

// The object of a handle as the type T; null with ERROR_INVALID_HANDLE (6)
// when the handle is unknown or names another kind of object.
template <class T>
std::shared_ptr<T> LookupHandle(HANDLE handle) noexcept;

// Closes a handle; FALSE with ERROR_INVALID_HANDLE (6) for a handle that is
// not open (null, INVALID_HANDLE_VALUE, closed already) or that must be closed
// by its own function.
BOOL CloseHandle(HANDLE handle) noexcept;

void SetInvalidHandleError() noexcept;

template <class T>
std::shared_ptr<T> LookupHandle(HANDLE handle) noexcept {
  std::shared_ptr<T> object = std::dynamic_pointer_cast<T>(FindHandleObject(handle));
  if (!object) SetInvalidHandleError();
  return object;
}

}  // namespace win32
