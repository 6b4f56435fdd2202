// Naming the calling thread: the name is recorded with the thread's id in a
// thread-local text and given to the system, which shows it in ps, top and
// debuggers.
#pragma once

#include "base/strings/copied_ustring.h"

// Records the name (RecordThreadName), then names the thread for the system
// (which keeps its first 15 bytes). Never fails.
void SetCurrentThreadName(const char* name) noexcept;

// Sets the calling thread's ThreadNameText to the name, " (", the thread's
// id in decimal and ")". Throws only when memory runs out.
void RecordThreadName(const char* name);

// The calling thread's recorded name; empty until RecordThreadName runs on
// it, freed when the thread ends.
const CopiedUString<UTF8>& ThreadNameText() noexcept;
