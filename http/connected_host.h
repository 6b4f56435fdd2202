// The host a connection of the HTTP client reaches, in the form libcurl
// connects to it, so that what is checked against the server's certificate
// and what trust is stored under is the address connected to.
#pragma once

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

// An IPv4 address written in any form libcurl's URL parser reads (octal or
// hexadecimal parts, fewer than four parts, leading zeros, percent-encoded
// digits; after the host's ASCII form, as the sender hands it over) comes
// back in dotted decimal: "127.0.0.010" is "127.0.0.8", "127.1" and
// "2130706433" are "127.0.0.1". Any other host comes back as given: a name,
// an address already in dotted decimal, an IPv6 literal, and a host libcurl
// refuses or that has no ASCII form.
CopiedUString<UTF8> ConnectedHost(const UTextRange<UTF8>& host);
