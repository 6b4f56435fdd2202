/*
 * Hands out blocks of the C heap and returns them to it with free.
 */
#include "win32/local_memory.h"

#include <cstdlib>

#include "win32/error_codes.h"
#include "win32/last_error.h"

namespace win32 {

HLOCAL LocalAlloc(UINT flags, std::size_t bytes) noexcept {
  // A size of 0 becomes 1, so null means only failure.
  void* block = (flags & LMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1)
                                         : std::malloc(bytes ? bytes : 1);
  if (block == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

HLOCAL LocalFree(HLOCAL block) noexcept {
  std::free(block);
  return nullptr;
}

}  // namespace win32
