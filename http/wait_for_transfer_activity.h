// One wait step of a libcurl transfer driven through a multi handle.
#pragma once

#include <curl/curl.h>

// Waits on the multi handle's sockets for as long as libcurl asks
// (curl_multi_timeout), or 10,000 ms when it asks for 0 or less, but never
// longer than the limit (at least 1 ms). When no descriptor became ready,
// sleeps 1 ms more, so that a loop of perform and wait never spins without
// a pause. libcurl failures throw curl::Error.
void WaitForTransferActivity(CURLM* multi, long limitMilliseconds = 10000);
