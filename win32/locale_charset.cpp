#include "win32/locale_charset.h"

#include <new>

#include <langinfo.h>
#include <locale.h>

#include "win32/environment.h"

namespace win32 {
namespace {

// The locale name setlocale(LC_CTYPE, "") would use. The variables are read
// under the environment's lock, and the name handed to newlocale, which
// would otherwise read them itself without it.
std::string EnvironmentCharacterLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    std::string value;
    if (ReadEnvironmentVariable(variable, value) && !value.empty()) return value;
  }
  return "C";
}

// The CODESET of the named locale; false when it is not installed.
bool CharsetOfLocale(const char* name, std::string& out) {
  const locale_t locale = newlocale(LC_CTYPE_MASK, name, locale_t{});
  if (locale == locale_t{}) return false;
  const char* codeset = nl_langinfo_l(CODESET, locale);
  bool found = codeset != nullptr;
  try {
    if (found) out = codeset;
  } catch (const std::bad_alloc&) {
    found = false;
  }
  freelocale(locale);
  return found;
}

}  // namespace

std::string LocaleCharsetName() noexcept {
  try {
    std::string name;
    if (CharsetOfLocale(EnvironmentCharacterLocaleName().c_str(), name) ||
        CharsetOfLocale("C", name)) {
      return name;
    }
  } catch (const std::bad_alloc&) {
  }
  return std::string();
}

}  // namespace win32
