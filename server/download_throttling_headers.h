// The download-throttling headers of one request.
#pragma once

#include "http/http_request_receiver.h"
#include "http/http_request_settings.h"

// Sends, after the request's other headers and before its body:
// "x-voq-download-bytespersecond" when the rate is not 0, then
// "x-voq-download-throttlegroup" when there is also a group; with dynamic
// throttling "x-voq-dynamic-enabled" "1" and the maximum, minimum and
// percentage as "x-voq-dynamic-maxbytespersecond", "-minbytespersecond"
// and "-percentage". Numbers in plain decimal digits.
void AddDownloadThrottlingHeaders(HTTPRequestReceiver& receiver, const HTTPDownloadThrottle& throttle);
