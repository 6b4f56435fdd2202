// ResourceShortage: reading something failed because the process ran short
// of a system resource (no file descriptor left, no memory), not because of
// what was read. Raised where such a failure would otherwise pass for an
// answer: trust that cannot be loaded must not count as no trust, nor a file
// that cannot be opened as a file that is not there.
#pragma once

#include "base/errors/exception_pl.h"
#include "win32/win32_types.h"

class ResourceShortage : public ExceptionPL {
 public:
  // The message: "Failed to read {what}: Windows Error 0x{code}: {text}",
  // with the system's text for the code.
  ResourceShortage(const UTextRange<UTF8>& what, win32::DWORD code);
  ResourceShortage(const ResourceShortage& other) = default;
  ~ResourceShortage() override;

  win32::DWORD Code() const noexcept { return code_; }
  OXL_EXCEPTION_TYPE_NAME("ResourceShortage")

 private:
  win32::DWORD code_;
};

// Whether the Windows error code says the process ran short: no file could
// be opened for want of descriptors (4), or memory ran out (8, 14).
bool IsResourceShortageCode(win32::DWORD code) noexcept;
