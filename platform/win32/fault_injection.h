// Test hook: makes a later write, rename or zone query of the layer fail with
// a chosen errno, so that a full disk (ENOSPC gives ERROR_DISK_FULL, 112), a move
// across devices (EXDEV) and similar failures can be tested without
// privileges. The hook is process-wide and does nothing until armed.
#pragma once

namespace win32 {

enum class FaultPoint {
  Write,     // a write of file data: WriteFile, the copy of a move, ReplaceWholeFileW
  Rename,    // the rename of MoveFileExW and ReplaceWholeFileW
  TimeZone,  // the reading of the zone data in GetTimeZoneInformation
  Count,     // the number of points; not a point
};

// Arms the point: the operations there succeed `skip` times more, then one
// fails with `error` (an errno value) and the point is disarmed.
void InjectFault(FaultPoint point, int error, unsigned skip = 0) noexcept;

// Disarms every point.
void ClearFaults() noexcept;

// For the layer's functions: the errno the operation at the point must fail
// with now, or 0 to go on.
int TakeFault(FaultPoint point) noexcept;

}  // namespace win32
