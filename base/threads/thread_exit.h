// The process-wide lists of actions that run on a thread when it ends:
// ThreadExitCallables (objects, among them every thread-local pointer) and
// ThreadExitFunctions (plain functions; the first is RunThreadExitCallables).
//
// When a thread that has set a thread-local value ends, each function of
// ThreadExitFunctions runs once on it, so thread-local values do not outlive
// their thread. The lists are guarded by a lock of their own: entries may be
// added and removed while other threads end.
#pragma once

#include <cstddef>

#include "base/threads/callable.h"

using ThreadExitFunction = void (*)();

// Appends the callable to ThreadExitCallables, which is created on first use
// (and then registers RunThreadExitCallables with AddThreadExitFunction).
// The callable must stay alive until it is removed.
void AddThreadExitCallable(Callable<void (*)()>* callable);

// Removes every entry of the callable from ThreadExitCallables; a callable
// that is not listed changes nothing. After it returns, no thread is calling
// it from the list any more.
void RemoveThreadExitCallable(Callable<void (*)()>* callable) noexcept;

// Calls each entry of ThreadExitCallables on the calling thread, in the
// order they were added. An exception from an entry propagates and the later
// entries are not called.
void RunThreadExitCallables();

// Appends the function to ThreadExitFunctions (created on first use).
void AddThreadExitFunction(ThreadExitFunction function);

// Runs each function of ThreadExitFunctions once on the calling thread, in
// the order they were added; an exception from one is dropped and the next
// one runs.
void RunThreadExitFunctions() noexcept;

// Makes sure that RunThreadExitFunctions runs on the calling thread when it
// ends. Cheap after the first call on a thread.
void RunThreadExitFunctionsAtThreadEnd();

// Entries now in each list, for diagnostics and tests.
std::size_t ThreadExitCallableCount();
std::size_t ThreadExitFunctionCount();
