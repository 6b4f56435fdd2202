// HostAddresses: the addresses a host name resolves to, as text.
#pragma once

#include <string>
#include <vector>

// Resolves the host (ANSI text: a name or an address literal, IPv6 without
// brackets) with the system's resolver and gives each IPv4 and IPv6
// address of the answer once, in the answer's order, as numeric text in the
// form libcurl reports a connection's address in (dotted decimal; IPv6 in
// its shortest form, lower case, without brackets). A host that does not
// resolve, or holds a NUL, gives none.
std::vector<std::string> HostAddresses(const std::string& host);
