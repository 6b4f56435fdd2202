// The origin of a URL (scheme, host and port, the port filled in from the
// scheme when the URL names none) as libcurl's own URL parser reads it, and
// the origin of a redirect's Location resolved against the URL it answered,
// as libcurl resolves it when it follows. Scheme and host are in lower case;
// a URL the parser refuses has the empty origin, which equals none.
#pragma once

#include <string>

std::string URLOrigin(const std::string& url);
std::string RedirectOrigin(const std::string& from, const std::string& location);
