/*
 * Makes events and finds them again by handle. CreateEventW hands a new EventObject to NewHandle;
 * SetEvent and ResetEvent fetch it through EventOf, which has already set the last error when it
 * returns null. The signalled state and its changes belong to the WaitableObject base.
 */
#include "win32/event.h"

#include <memory>
#include <new>

#include "win32/error_codes.h"
#include "win32/last_error.h"

namespace win32 {
namespace {

class EventObject final : public WaitableObject {
 public:
  EventObject(bool manualReset, bool signalled) noexcept
      : WaitableObject(Kind::Event, manualReset, signalled) {}
};

std::shared_ptr<EventObject> EventOf(HANDLE handle) noexcept {
  auto event = ObjectFromHandle<EventObject>(handle, KernelObject::Kind::Event);
  if (event == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return event;
}

}  // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES /*attributes*/, BOOL manualReset, BOOL initialState,
                    LPCWSTR name) noexcept {
  if (name != nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  std::shared_ptr<EventObject> event;
  try {
    // BOOL is an integer, so anything other than zero counts as true.
    event = std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return NewHandle(std::move(event));
}

BOOL SetEvent(HANDLE event) noexcept {
  // The shared pointer keeps the event alive through the call, even if another thread closes the
  // handle meanwhile.
  const auto object = EventOf(event);
  if (object == nullptr) return FALSE;
  object->Signal();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) noexcept {
  const auto object = EventOf(event);
  if (object == nullptr) return FALSE;
  object->Reset();
  return TRUE;
}

}  // namespace win32
