/*
 * Maps library loading and symbol lookup onto dlopen and dlsym, turning each null result into a
 * Windows last-error code.
 */
#include "win32/dynamic_library.h"

#include <dlfcn.h>

#include "win32/error_codes.h"
#include "win32/last_error.h"

namespace win32 {

HMODULE LoadLibraryA(const char* fileName) noexcept {
  // An empty name would give the program itself, which is no library.
  const bool named = fileName != nullptr && *fileName != '\0';
  // With RTLD_NOW an unresolved function fails the load here, not at its first call.
  void* module = named ? ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (module == nullptr) SetLastError(ERROR_MOD_NOT_FOUND);
  return module;
}

FARPROC GetProcAddress(HMODULE module, const char* name) noexcept {
  // A symbol whose address is itself null also ends as not found.
  void* address = module == nullptr || name == nullptr ? nullptr : ::dlsym(module, name);
  if (address == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(address);
}

}  // namespace win32
