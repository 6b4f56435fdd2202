// ThreadLocalPtr<T, Dispose>: a pointer with one value per thread, kept in a
// Win32 thread-local-storage slot. Every thread starts with null.
//
// The Dispose policy says what happens to a value that is replaced or
// cleared: DisposeByDeleting deletes it (the pointer owns its values),
// DoNotDispose leaves it (the values belong to someone else).
//
// Each instance is listed in ThreadExitCallables for its whole life, so a
// thread that has set a value gets it cleared (and, with DisposeByDeleting,
// deleted) when it ends. The destructor clears the calling thread's value
// and frees the slot; values that other live threads still hold are
// neither cleared nor deleted.
#pragma once

#include "base/threads/callable.h"
#include "base/threads/thread_exit.h"
#include "win32/win32_types.h"

struct DisposeByDeleting {
  template <class T>
  static void Dispose(T* value) noexcept {
    delete value;
  }
};

struct DoNotDispose {
  template <class T>
  static void Dispose(T*) noexcept {}
};

// The TLS calls behind every ThreadLocalPtr; each throws Windows::Error when
// the call fails.
// TlsAlloc: a new slot.
win32::DWORD AllocateThreadLocalIndex();
// TlsFree.
void FreeThreadLocalIndex(win32::DWORD index);
// TlsGetValue: the calling thread's value (null is a value, not a failure).
void* GetThreadLocalValue(win32::DWORD index);
// TlsSetValue.
void SetThreadLocalValue(win32::DWORD index, void* value);

template <class T, class Dispose>
class ThreadLocalPtr : public Callable<void (*)()> {
 public:
  // Allocates the slot and lists the instance in ThreadExitCallables; when
  // the listing fails the slot is freed again and the failure propagates.
  ThreadLocalPtr() : index_(AllocateThreadLocalIndex()) {
    try {
      AddThreadExitCallable(this);
    } catch (...) {
      FreeThreadLocalIndex(index_);
      throw;
    }
  }

  // Leaves ThreadExitCallables, clears the calling thread's value as Call
  // does, then frees the slot. Failures are absorbed.
  ~ThreadLocalPtr() override {
    RemoveThreadExitCallable(this);
    try {
      Reset(nullptr);
    } catch (...) {
    }
    try {
      FreeThreadLocalIndex(index_);
    } catch (...) {
    }
  }

  // The calling thread's value.
  T* Get() const { return static_cast<T*>(GetThreadLocalValue(index_)); }

  // Makes value the calling thread's value. Giving the value already held
  // changes nothing; otherwise the old value is disposed of after the slot
  // has changed. When the slot cannot be set, the old value stays in place
  // and nothing is disposed of.
  void Reset(T* value) {
    T* current = Get();
    if (value == current) return;
    if (value != nullptr) RunThreadExitFunctionsAtThreadEnd();
    SetThreadLocalValue(index_, value);
    if (current != nullptr) Dispose::Dispose(current);
  }

  // The thread-exit action: clears the calling thread's value.
  void Call() override { Reset(nullptr); }

  win32::DWORD Index() const noexcept { return index_; }

 private:
  const win32::DWORD index_;
};
