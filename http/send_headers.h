// Feeding headers into a request.
#pragma once

#include "base/strings/utext_range.h"
#include "http/http_request_receiver.h"
#include "url/http_header_map.h"

// For every name of the map, in its iteration order, and every value of the
// name in its stored order: BeginHeader(name), the value pushed as one range
// (Begin, Receive, End), EndHeader().
void SendHeaders(HTTPRequestReceiver& receiver, const HTTPHeaderMap& headers);

// The same for one header.
void SendHeader(HTTPRequestReceiver& receiver, const UTextRange<UTF8>& name,
                const UTextRange<UTF8>& value);
