/*
 * Ties one begin of the thread's write batch to one end, at Commit or else at destruction.
 */
#include "win32/registry_write_batch.h"

#include "win32/error_codes.h"
#include "win32/registry_hive_file.h"

namespace win32 {

RegistryWriteBatch::RegistryWriteBatch() noexcept { BeginRegistryWriteBatch(); }

RegistryWriteBatch::~RegistryWriteBatch() { Commit(); }

DWORD RegistryWriteBatch::Commit() noexcept {
  if (!open_) return ERROR_SUCCESS;
  // Cleared so that the destructor's call after an explicit Commit ends nothing twice.
  open_ = false;
  return EndRegistryWriteBatch();
}

}  // namespace win32
