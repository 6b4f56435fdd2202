/*
 * Gives each URLInfo exception a fixed message, so that a throw site names only the type. All of
 * them pass their text to InvalidURLInfoUse, and one handler for that base catches any of them.
 */
#include "url/url_errors.h"

NoSchemeError::NoSchemeError()
    : InvalidURLInfoUse(UTextRange<UTF8>("URLInfo: Attempt to use missing Scheme.")) {}
NoAuthorityError::NoAuthorityError()
    : InvalidURLInfoUse(UTextRange<UTF8>("URLInfo: Attempt to use missing Authority.")) {}
NoUserInfoError::NoUserInfoError()
    : InvalidURLInfoUse(UTextRange<UTF8>("URLInfo: Attempt to use missing UserInfo.")) {}
NoHostError::NoHostError()
    : InvalidURLInfoUse(UTextRange<UTF8>("URLInfo: Attempt to use missing Host.")) {}
NoPortError::NoPortError()
    : InvalidURLInfoUse(UTextRange<UTF8>("URLInfo: Attempt to use missing Port.")) {}
// Stands for a port text that is present but does not parse; an empty one gives NoPortError.
InvalidPortNumber::InvalidPortNumber()
    : InvalidURLInfoUse(UTextRange<UTF8>("URLInfo: Invalid port number.")) {}
NoPathError::NoPathError()
    : InvalidURLInfoUse(UTextRange<UTF8>("URLInfo: Attempt to use missing Path.")) {}
NoQueryError::NoQueryError()
    : InvalidURLInfoUse(UTextRange<UTF8>("URLInfo: Attempt to use missing Query.")) {}
NoFragmentError::NoFragmentError()
    : InvalidURLInfoUse(UTextRange<UTF8>("URLInfo: Attempt to use missing Fragment.")) {}
