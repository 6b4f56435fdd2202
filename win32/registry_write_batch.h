// Grouping registry changes into one write of each hive file. Not a Win32
// function: the layer's own helper for callers whose one change takes
// several registry calls (a setting's value, its date and its key).
#pragma once

#include "win32/win32_types.h"

namespace win32 {

// While a batch is open on a thread, the registry changes that thread makes
// take the hive's lock at the first change and are held in memory: the
// thread's own registry reads see them, other threads and processes see the
// hive as it was (and wait for the lock to change it). Commit, or the
// destructor, writes each changed hive file once (temporary file, one flush,
// rename) and releases the locks. A batch opened inside another joins it:
// its Commit writes nothing and returns 0, and the outermost writes all.
// A caller whose change depends on what it reads first takes the hive's lock
// before it reads, with HoldRegistryHive (registry.h).
class RegistryWriteBatch {
 public:
  RegistryWriteBatch() noexcept;
  // Commits when Commit was not called; a failure is then lost.
  ~RegistryWriteBatch();
  RegistryWriteBatch(const RegistryWriteBatch&) = delete;
  RegistryWriteBatch& operator=(const RegistryWriteBatch&) = delete;

  // 0, or the Win32 code of the first hive write that failed; a hive whose
  // write failed keeps its file as it was, without the batch's changes.
  // Later calls return 0.
  DWORD Commit() noexcept;

 private:
  bool open_ = true;
};

}  // namespace win32
