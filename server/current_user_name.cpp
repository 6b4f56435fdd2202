#include "server/current_user_name.h"

#include <optional>
#include <string>

#include "base/errors/utf_conversions.h"
#include "win32/user_name.h"

// After the headers above: krb5.h defines TRUE and FALSE as macros.
#include <krb5/krb5.h>

namespace Windows {

namespace {

// Room for 256 units and the terminator, as the Windows call is given.
constexpr std::size_t kNameUnits = 257;

// The principal of the default credential cache, unparsed, with its realm.
std::optional<std::string> CachePrincipal() {
  krb5_context context = nullptr;
  if (krb5_init_context(&context) != 0) return std::nullopt;
  std::optional<std::string> name;
  krb5_ccache cache = nullptr;
  if (krb5_cc_default(context, &cache) == 0) {
    krb5_principal principal = nullptr;
    if (krb5_cc_get_principal(context, cache, &principal) == 0) {
      char* text = nullptr;
      if (krb5_unparse_name(context, principal, &text) == 0) {
        name = text;
        krb5_free_unparsed_name(context, text);
      }
      krb5_free_principal(context, principal);
    }
    krb5_cc_close(context, cache);
  }
  krb5_free_context(context);
  return name;
}

// "user@REALM" -> "REALM\user"; the last unescaped '@' separates the realm.
std::string SamCompatible(const std::string& principal) {
  const std::size_t at = principal.rfind('@');
  if (at == std::string::npos || (at > 0 && principal[at - 1] == '\\')) return principal;
  return principal.substr(at + 1) + "\\" + principal.substr(0, at);
}

std::unique_ptr<CopiedUString<UTF16>> FittingName(const std::string& name) {
  CopiedUString<UTF16> units;
  try {
    units = TranscodeU8ToU16(UTextRange<UTF8>(name));
  } catch (...) {
    return nullptr;
  }
  if (units.Length() >= kNameUnits) return nullptr;
  return std::make_unique<CopiedUString<UTF16>>(std::move(units));
}

std::unique_ptr<CopiedUString<UTF16>> LoginName() {
  win32::WCHAR buffer[kNameUnits];
  win32::DWORD size = kNameUnits;
  if (!win32::GetUserNameW(buffer, &size)) return nullptr;
  return std::make_unique<CopiedUString<UTF16>>(UTextRange<UTF16>(buffer, buffer + size - 1));
}

}  // namespace

std::unique_ptr<CopiedUString<UTF16>> CurrentUserName(ExtendedNameFormat format) {
  const std::optional<std::string> principal = CachePrincipal();
  switch (format) {
    case NameDnsDomain:
      return principal ? FittingName(*principal) : nullptr;
    case NameSamCompatible:
      return principal ? FittingName(SamCompatible(*principal)) : LoginName();
  }
  return nullptr;
}

}  // namespace Windows
