// LocalMemory: owner of one block that Windows allocated with LocalAlloc, as
// FormatMessage with FORMAT_MESSAGE_ALLOCATE_BUFFER and the data-protection
// functions hand them out. A null block is allowed.
#pragma once

#include "win32/win32_types.h"

class LocalMemory {
 public:
  explicit LocalMemory(void* block) noexcept : block_(block) {}
  LocalMemory(const LocalMemory&) = delete;
  LocalMemory& operator=(const LocalMemory&) = delete;
  // Releases the block with LocalFree. A failed release is absorbed (the
  // block is then left to the system): destruction never throws.
  ~LocalMemory();

  void* Get() const noexcept { return block_; }

 private:
  win32::HLOCAL block_;
};
