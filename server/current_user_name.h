// Windows::CurrentUserName: the name of the user running the program in one
// of the forms of GetUserNameExW. The Kerberos forms come from the default
// credential cache (KRB5CCNAME).
#pragma once

#include <memory>

#include "base/strings/copied_ustring.h"

namespace Windows {

enum ExtendedNameFormat : int {
  NameSamCompatible = 2,
  NameDnsDomain = 12,
};

// NameDnsDomain: the principal of the default credential cache
// ("alice@OXL.TEST"), null without one. NameSamCompatible: "REALM\user" from
// that principal, else the login name. Null also for a name of more than 256
// units, and for any other form. Never throws for a missing name.
std::unique_ptr<CopiedUString<UTF16>> CurrentUserName(ExtendedNameFormat format);

}  // namespace Windows
