#include "base/errors/local_memory.h"

#include "win32/local_memory.h"

LocalMemory::~LocalMemory() {
  // LocalFree answers the block itself when it cannot release it; there is
  // nothing a destructor could do about that.
  if (block_ != nullptr) static_cast<void>(win32::LocalFree(block_));
}
