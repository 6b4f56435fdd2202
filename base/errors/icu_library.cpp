#include "base/errors/icu_library.h"

#include <memory>
#include <string>

#include "base/errors/charset_conversion_result.h"
#include "win32/dynamic_library.h"

namespace {

#define OXL_STRINGIZE_EXPANDED(name) #name
// The name as the library exports it, with ICU's version suffix.
#define OXL_ICU_SYMBOL(name) OXL_STRINGIZE_EXPANDED(name)

std::unique_ptr<ICULibrary> Load() {
  const std::string file = "libicuuc.so." + std::to_string(U_ICU_VERSION_MAJOR_NUM);
  const win32::HMODULE module = win32::LoadLibraryA(file.c_str());
  if (module == nullptr) return nullptr;
  auto library = std::make_unique<ICULibrary>();
#define OXL_ICU_RESOLVE(name)                                                       \
  library->name = reinterpret_cast<decltype(&::name)>(                               \
      win32::GetProcAddress(module, OXL_ICU_SYMBOL(name)));                          \
  if (library->name == nullptr) return nullptr;
  OXL_ICU_FUNCTIONS(OXL_ICU_RESOLVE)
#undef OXL_ICU_RESOLVE
  UErrorCode code = U_ZERO_ERROR;
  library->u_init(&code);
  if (U_FAILURE(code)) library->u_cleanup();
  return library;
}

}  // namespace

const ICULibrary& ICU() {
  static const std::unique_ptr<ICULibrary> library = Load();
  if (!library) throw ICUResult(U_MISSING_RESOURCE_ERROR, "LoadLibrary");
  return *library;
}
