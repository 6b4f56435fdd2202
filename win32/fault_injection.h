// Test hook: makes a later write, rename, directory or file creation, zone query or
// hive look-up of the layer fail with a chosen errno, so that a full disk (ENOSPC gives
// ERROR_DISK_FULL, 112), a move across devices (EXDEV) and similar failures
// can be tested without privileges; or runs a test's action just before the
// operation, so that a test can change the file system between a caller's
// check and its system call, as another process could. The hook is
// process-wide and does nothing until armed.
#pragma once

#include <functional>

namespace win32 {

enum class FaultPoint {
  Write,            // a write of file data: WriteFile, the copy of a move, ReplaceWholeFileW,
                    // a data-protection key
  Rename,           // the rename of MoveFileExW (each, with its action) and ReplaceWholeFileW
  CreateDirectory,  // the mkdir of CreateDirectoryW and CreatePrivateDirectoryW
  TimeZone,         // the reading of the zone data in GetTimeZoneInformation
  CreateFile,       // the making of a file by ReplacingFileWriter::Open
  HiveLookup,       // the look at a registry hive file's state before its hive is used
                    // (errors and actions)
  KeyUnnamedFile,   // the making of a data-protection key's file that has no name yet
  KeyRename,        // the rename that puts a named temporary key file in place
  KeyLink,          // the link that puts a named temporary key file in place where no
                    // rename can refuse to replace
  TargetFound,      // ReplacingFileWriter's first use of where its target was found
  HiveLock,         // a writer's wait for a registry hive's lock (actions only)
  FileSize,         // GetFileSize, where a reader of an open file takes its size (actions only)
  SourceRemoval,    // a move's removal of its source's name, after its look at it (actions only)
  Count,            // the number of points; not a point
};

// Arms the point: the operations there succeed `skip` times more, then one
// fails with `error` (an errno value) and the point is disarmed.
void InjectFault(FaultPoint point, int error, unsigned skip = 0) noexcept;

// Arms the point with an action: the next operation there first runs it
// (on the calling thread, exceptions ignored), then goes on as usual; the
// action is disarmed before it runs. An errno armed at the same point still
// applies after it.
void InjectFaultAction(FaultPoint point, std::function<void()> action);

// Disarms every point, errors and actions.
void ClearFaults() noexcept;

// For the layer's functions: the errno the operation at the point must fail
// with now, or 0 to go on.
int TakeFault(FaultPoint point) noexcept;

// For the layer's functions: runs and disarms the action armed at the point,
// if any.
void RunFaultAction(FaultPoint point) noexcept;

}  // namespace win32
