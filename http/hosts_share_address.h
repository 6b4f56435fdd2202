// HostsShareAnAddress: whether two host names resolve to a common address.
#pragma once

#include <string>

// Resolves both hosts (ANSI text: names or address literals, IPv6 without
// brackets) with the system's resolver and answers whether some IPv4 or
// IPv6 address is in both answers. A host that does not resolve, or holds
// a NUL, shares no address.
bool HostsShareAnAddress(const std::string& a, const std::string& b);
