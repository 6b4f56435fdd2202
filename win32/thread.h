// Threads: CreateThread, the wait for a thread's end (WaitForSingleObject on
// its handle), its exit code, and thread ids. CloseHandle closes a thread
// handle without affecting the thread, as on Windows.
#pragma once

#include <cstddef>

#include "win32/kernel_object.h"
#include "win32/waitable_object.h"

namespace win32 {

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);

inline constexpr DWORD STILL_ACTIVE = 259;
inline constexpr DWORD CREATE_SUSPENDED = 0x00000004;
inline constexpr DWORD STACK_SIZE_PARAM_IS_A_RESERVATION = 0x00010000;

// Starts start(parameter) on a new thread; stackSize 0 is the default size.
// threadId, when not null, receives the new thread's id. Flags other than 0
// and STACK_SIZE_PARAM_IS_A_RESERVATION (CREATE_SUSPENDED) are refused with
// ERROR_INVALID_PARAMETER; a system refusal gives ERROR_NOT_ENOUGH_MEMORY.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, std::size_t stackSize,
                    LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags,
                    DWORD* threadId) noexcept;

// STILL_ACTIVE while the thread runs, then what its start routine returned.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) noexcept;

// The system's id of the calling thread (the one ps and the debugger show).
DWORD GetCurrentThreadId() noexcept;
// The id of the thread a handle names; 0 with ERROR_INVALID_HANDLE.
DWORD GetThreadId(HANDLE thread) noexcept;

// A pseudo handle meaning "the calling thread", accepted where a thread
// handle is; it needs no CloseHandle.
HANDLE GetCurrentThread() noexcept;

}  // namespace win32
