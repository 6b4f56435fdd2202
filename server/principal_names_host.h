// PrincipalNamesHost: whether a Kerberos principal that a server named is a
// service of the host the user asked for.
#pragma once

#include "base/strings/utext_range.h"
#include "server/service_principal_name.h"

// True when the principal's instance (its host part) equals the host, ASCII
// letters compared without regard to case, or when the two resolve with the
// system's resolver to a common address. The host is the server URL's host;
// brackets around an IPv6 literal are ignored on either side. A principal
// without an instance names no host.
//
// A server may otherwise name any service of the realm and relay the token
// the client makes for it, so the login checks this before it asks for a
// ticket.
bool PrincipalNamesHost(const ServicePrincipalName& principal, const UTextRange<UTF8>& host);
