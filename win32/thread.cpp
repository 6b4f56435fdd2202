/*
 * Runs start routines on detached pthreads, each represented by a ThreadObject that its handle
 * refers to. CreateThread makes the object and the handle, passes a StartBlock to RunThread and
 * waits until the new thread has recorded its id. RunThread stores the exit code and signals the
 * object when the routine returns. It holds its own shared_ptr, so closing the handle early does
 * not take the object from under the running thread.
 */
#include "win32/thread.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <future>
#include <limits>
#include <memory>
#include <new>

#include <pthread.h>
#include <unistd.h>

#include "win32/error_codes.h"
#include "win32/last_error.h"

namespace win32 {
namespace {

// The fields are atomic because the new thread writes them while other threads may read them
// through a handle.
class ThreadObject final : public WaitableObject {
 public:
  ThreadObject() noexcept : WaitableObject(Kind::Thread, true, false) {}

  std::atomic<DWORD> id{0};
  std::atomic<DWORD> exitCode{STILL_ACTIVE};
};

HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(~std::uintptr_t{1});  // -2

// What the new thread needs; it owns this and keeps the object alive until
// the start routine has returned and its exit code is recorded.
struct StartBlock {
  std::shared_ptr<ThreadObject> thread;
  LPTHREAD_START_ROUTINE start;
  void* parameter;
  std::promise<void> started;
};

void* RunThread(void* argument) {
  std::unique_ptr<StartBlock> block(static_cast<StartBlock*>(argument));
  std::shared_ptr<ThreadObject> thread = block->thread;
  // The id must be stored before set_value, since CreateThread reads it as soon as its wait ends.
  thread->id.store(GetCurrentThreadId());
  block->started.set_value();
  const DWORD code = block->start(block->parameter);
  // The code is stored before the signal, so a waiter that wakes reads the routine's result.
  thread->exitCode.store(code);
  thread->Signal();
  return nullptr;
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES /*attributes*/, std::size_t stackSize,
                    LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags,
                    DWORD* threadId) noexcept {
  if (start == nullptr || (flags & ~STACK_SIZE_PARAM_IS_A_RESERVATION) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::unique_ptr<StartBlock> block;
  std::future<void> started;
  HANDLE handle = nullptr;
  try {
    auto thread = std::make_shared<ThreadObject>();
    block.reset(new StartBlock{thread, start, parameter, {}});
    started = block->started.get_future();
    // The handle is made before the thread starts, because a thread already running could not be
    // taken back if this failed.
    handle = NewHandle(thread);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (handle == nullptr) return nullptr;

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // The thread is not joined, so it is detached for the system to reclaim its resources when it
  // ends.
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (stackSize != 0) {
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t pageSize = page > 0 ? static_cast<std::size_t>(page) : 4096;
    std::size_t size = std::max<std::size_t>(stackSize, PTHREAD_STACK_MIN);
    // Rounds up to whole pages: with 4096-byte pages 200000 becomes 200704. The test keeps the
    // addition from overflowing; a size too near the limit is passed on unrounded.
    if (size <= std::numeric_limits<std::size_t>::max() - pageSize) {
      size = (size + pageSize - 1) / pageSize * pageSize;
    }
    pthread_attr_setstacksize(&attributes, size);
  }
  // Copied now because RunThread may free the block at any time after pthread_create succeeds.
  std::shared_ptr<ThreadObject> thread = block->thread;
  pthread_t native;
  const int result = pthread_create(&native, &attributes, RunThread, block.get());
  pthread_attr_destroy(&attributes);
  // No thread took the block, so the unique_ptr still frees it; only the handle needs closing
  // here.
  if (result != 0) {
    CloseHandle(handle);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  block.release();  // the new thread owns it now
  // Without this wait the caller could get a handle whose id still reads 0.
  started.wait();
  if (threadId != nullptr) *threadId = thread->id.load();
  return handle;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) noexcept {
  const auto object = ObjectFromHandle<ThreadObject>(thread, KernelObject::Kind::Thread);
  if (object == nullptr || exitCode == nullptr) {
    SetLastError(object == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *exitCode = object->exitCode.load();
  return TRUE;
}

DWORD GetCurrentThreadId() noexcept {
  // Being thread_local, the id is asked of the system once per thread.
  thread_local const DWORD id = static_cast<DWORD>(::gettid());
  return id;
}

DWORD GetThreadId(HANDLE thread) noexcept {
  // The pseudo handle is a fixed value and not a created handle, so it is answered before the
  // lookup.
  if (thread == kCurrentThread) return GetCurrentThreadId();
  const auto object = ObjectFromHandle<ThreadObject>(thread, KernelObject::Kind::Thread);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return object->id.load();
}

HANDLE GetCurrentThread() noexcept { return kCurrentThread; }

}  // namespace win32
