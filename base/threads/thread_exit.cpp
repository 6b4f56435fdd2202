#include "base/threads/thread_exit.h"

#include <new>
#include <vector>

#include "base/sync/critical_section.h"
#include "base/threads/segmented_array.h"

namespace {

// A list of pointer-sized entries in a SegmentedArray whose first segment
// holds five of them, with the lock that guards it. At its end every entry
// is removed, then the array frees its segments.
template <class Entry>
class ThreadExitList {
 public:
  static_assert(sizeof(Entry) == sizeof(void*), "entries are pointers");

  ThreadExitList() noexcept { entries_.Initialize(sizeof(Entry), buffer_); }
  ~ThreadExitList() { entries_.RemoveLast(entries_.Count()); }
  ThreadExitList(const ThreadExitList&) = delete;
  ThreadExitList& operator=(const ThreadExitList&) = delete;

  // Enters the list's lock until the returned guard ends.
  [[nodiscard]] CriticalSectionLock Lock() noexcept { return lock_.Lock(); }

  // The following require the lock.
  std::size_t Count() const noexcept { return entries_.Count(); }
  Entry At(std::size_t index) const noexcept {
    return *static_cast<Entry*>(entries_.At(index));
  }
  void Add(Entry entry) { ::new (entries_.Append(sizeof(Entry))) Entry(entry); }
  // Removes every occurrence, keeping the order of the others.
  void Remove(Entry entry) noexcept {
    std::size_t kept = 0;
    const std::size_t count = entries_.Count();
    for (std::size_t i = 0; i != count; ++i) {
      Entry current = At(i);
      if (current == entry) continue;
      if (kept != i) *static_cast<Entry*>(entries_.At(kept)) = current;
      ++kept;
    }
    entries_.RemoveLast(count - kept);
  }

 private:
  CriticalSection lock_;
  alignas(Entry) unsigned char buffer_[5 * sizeof(Entry)];
  SegmentedArray entries_;
};

using CallableEntry = Callable<void (*)()>*;

ThreadExitList<ThreadExitFunction>& Functions() {
  static ThreadExitList<ThreadExitFunction> list;
  return list;
}

// ThreadExitCallables registers the function that walks it as it is made,
// so the function list is made first and ends after it.
class CallableList : public ThreadExitList<CallableEntry> {
 public:
  CallableList() { AddThreadExitFunction(&RunThreadExitCallables); }
};

CallableList& Callables() {
  static CallableList list;
  return list;
}

// Runs the thread-exit functions when the thread that made it ends.
struct ThreadEndHook {
  ThreadEndHook() noexcept = default;
  ThreadEndHook(const ThreadEndHook&) = delete;
  ThreadEndHook& operator=(const ThreadEndHook&) = delete;
  ~ThreadEndHook() { RunThreadExitFunctions(); }
};

}  // namespace

void AddThreadExitCallable(Callable<void (*)()>* callable) {
  CallableList& list = Callables();
  CriticalSectionLock lock = list.Lock();
  list.Add(callable);
}

void RemoveThreadExitCallable(Callable<void (*)()>* callable) noexcept {
  CallableList& list = Callables();
  CriticalSectionLock lock = list.Lock();
  list.Remove(callable);
}

void RunThreadExitCallables() {
  // The lock is held while the entries run, so an entry cannot be removed
  // (and its object end) while this thread is calling it.
  CallableList& list = Callables();
  CriticalSectionLock lock = list.Lock();
  for (std::size_t i = 0; i < list.Count(); ++i) {
    list.At(i)->Call();
  }
}

void AddThreadExitFunction(ThreadExitFunction function) {
  ThreadExitList<ThreadExitFunction>& list = Functions();
  CriticalSectionLock lock = list.Lock();
  list.Add(function);
}

void RunThreadExitFunctions() noexcept {
  // The functions are copied out and run without the lock: a function may
  // itself take the locks of the lists.
  std::vector<ThreadExitFunction> functions;
  try {
    ThreadExitList<ThreadExitFunction>& list = Functions();
    CriticalSectionLock lock = list.Lock();
    functions.reserve(list.Count());
    for (std::size_t i = 0; i != list.Count(); ++i) functions.push_back(list.At(i));
  } catch (...) {
    return;
  }
  for (ThreadExitFunction function : functions) {
    try {
      function();
    } catch (...) {
      // A thread that is ending has nobody to report to.
    }
  }
}

void RunThreadExitFunctionsAtThreadEnd() {
  thread_local ThreadEndHook hook;
  (void)hook;
}

std::size_t ThreadExitCallableCount() {
  CallableList& list = Callables();
  CriticalSectionLock lock = list.Lock();
  return list.Count();
}

std::size_t ThreadExitFunctionCount() {
  ThreadExitList<ThreadExitFunction>& list = Functions();
  CriticalSectionLock lock = list.Lock();
  return list.Count();
}
