// Objects a thread can wait for (events, threads) and WaitForSingleObject.
#pragma once

#include <condition_variable>
#include <mutex>

#include "win32/error_codes.h"
#include "win32/kernel_object.h"

namespace win32 {

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
inline constexpr DWORD WAIT_ABANDONED = 0x00000080;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
// WAIT_TIMEOUT (258) is in error_codes.h.

// A signal state: manual reset stays signalled for every waiter until reset;
// auto reset releases one waiter and falls back to not signalled.
class WaitableObject : public KernelObject {
 public:
  WaitableObject(Kind kind, bool manualReset, bool signalled) noexcept
      : KernelObject(kind), manualReset_(manualReset), signalled_(signalled) {}

  void Signal() noexcept;
  void Reset() noexcept;
  // True when the object was signalled within milliseconds (INFINITE: no
  // limit); an auto-reset object is then reset by this wait.
  bool Wait(DWORD milliseconds) noexcept;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  const bool manualReset_;
  bool signalled_;
};

// WAIT_OBJECT_0 when signalled, WAIT_TIMEOUT when the time ran out;
// WAIT_FAILED with ERROR_INVALID_HANDLE for a handle that is not open or
// names nothing to wait for.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) noexcept;

}  // namespace win32
