// Reading the registry as one view. Not a Win32 function: the layer's own
// helper for callers whose one reading takes several registry calls (the
// agent's settings at start-up, the tunables of a connection).
#pragma once

#include <cstdint>
#include <string>

#include "win32/registry_hive.h"

namespace win32 {

// While a batch is open on a thread, the first registry call of that thread
// on a hive looks at its file as every call does, and the thread's later
// calls in the batch use the hive found then without looking again: they
// see the hive as it was at that moment, a missing file included. A change
// this process makes to a hive, on any thread, is seen at once: the next
// call looks at the file again. A change of another process is seen by the
// first call after the batch ends (or after this process's next change). A
// batch opened inside another joins it; the outermost one's end lets go of
// the hives.
//
// A fixed batch (and every batch inside it while it is open) keeps the hives
// found even across another thread's changes: all that the thread reads in
// it comes from one view, for a reader of several values that a writer may
// change together (the thread's own changes are still seen at once).
class RegistryReadBatch {
 public:
  struct Fixed {};

  RegistryReadBatch() noexcept;
  explicit RegistryReadBatch(Fixed) noexcept;
  ~RegistryReadBatch();
  RegistryReadBatch(const RegistryReadBatch&) = delete;
  RegistryReadBatch& operator=(const RegistryReadBatch&) = delete;

 private:
  bool fixed_ = false;
};

// For the registry's own sources.

// How many changes of hives this process has finished; taken before a hive
// file is looked at.
std::uint64_t RegistryHiveChangeCount() noexcept;

// Counts a change of a hive that has just ended (written, or failed and left
// the file as it was).
void NoteRegistryHiveChange() noexcept;

// The hive the calling thread's batch holds for the file at path, when a
// batch is open, holds one, and either a fixed batch is open or no change
// of this process has ended since changeCount was taken before that hive
// was found.
bool FindBatchedRegistryHive(const std::string& path, std::uint64_t changeCount,
                             RegistryHiveSnapshot& out);

// Keeps the hive just found for the file at path (with the change count
// taken before it was looked for) in the calling thread's batch, if one is
// open.
void KeepBatchedRegistryHive(const std::string& path, std::uint64_t changeCount,
                             const RegistryHiveSnapshot& snapshot);

// Lets go of the hive that the calling thread's batch holds for the file at
// path: the thread is about to change it.
void ForgetBatchedRegistryHive(const std::string& path) noexcept;

}  // namespace win32
