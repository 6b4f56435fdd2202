// The server text an operator types, made the base URL of every data source.
#pragma once

#include "base/strings/copied_ustring.h"

// A text beginning with "http://" or "https://", in any ASCII case, is
// rebuilt as a URL with the scheme "https" and the port 52311 unless it
// gives one; any other text is taken whole as an authority (user
// information, host, port) of an "https" URL, with the port 52311 unless it
// gives one: "server" gives "https://server:52311". A port that is given
// but is not a decimal numeral raises InvalidPortNumber.
CopiedUString<UTF8> NormalizeServerURL(const UTextRange<UTF8>& server);
