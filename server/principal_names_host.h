// PrincipalNamesHost: whether a Kerberos principal that a server named is a
// service of the server the login reached.
#pragma once

#include <span>
#include <string>

#include "base/strings/utext_range.h"
#include "server/service_principal_name.h"

// The decision, on addresses already resolved: true when the principal's
// instance (its host part) equals the host, ASCII letters compared without
// regard to case, or when the connected address is one of the instance's
// addresses (equal text, letters without regard to case). The host is the
// server URL's host; brackets around an IPv6 literal are ignored on either
// side. The connected address is the numeric address the exchange that
// named the principal reached (LogonResult::connectedAddress); when it is
// empty only the equal name counts. A principal without an instance names
// no host. Neither does one that Kerberos would read otherwise than this
// check: a text with "@" (which starts a realm) or "\" (which escapes).
// Nor does the realm's ticket-granting service, "krbtgt" in any case: a
// token for it would carry the user's ticket-granting ticket.
//
// Another address of the URL's host never counts: whoever answers for that
// name also chooses its addresses, and could give it one of a host whose
// service it wants a token for. A server may otherwise name any service of
// the realm and relay the token the client makes for it, so the login
// checks this before it asks for a ticket.
bool PrincipalNamesHost(const ServicePrincipalName& principal, const UTextRange<UTF8>& host,
                        const UTextRange<UTF8>& connectedAddress,
                        std::span<const std::string> instanceAddresses);

// The same, the instance resolved with the system's resolver (HostAddresses)
// only when the names differ and an address is known.
bool PrincipalNamesHost(const ServicePrincipalName& principal, const UTextRange<UTF8>& host,
                        const UTextRange<UTF8>& connectedAddress);
