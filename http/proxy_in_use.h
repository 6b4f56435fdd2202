// Whether libcurl may carry a request through a proxy. libcurl takes proxies
// from the environment when none is set on the handle, and does not say
// afterwards whether it used one; the program decides it here instead.
#pragma once

#include <string>

#include "base/strings/utext_range.h"

// True when a proxy is set on the handle (proxyOptionSet), or when one of
// the variables libcurl reads for the URL's scheme is set and not empty:
// <scheme>_proxy, <SCHEME>_PROXY (except HTTP_PROXY, which libcurl does
// not read), all_proxy and ALL_PROXY. Which hosts no_proxy or NO_PROXY
// exempt is not worked out, so such a request counts as proxied too; so
// does a URL without a scheme, and a variable that cannot be read.
bool MayGoThroughProxy(const UTextRange<UTF8>& url, bool proxyOptionSet);

// The proxy libcurl takes from the environment for the URL, read as libcurl
// reads it: the first of those variables that is set and not empty, in the
// order above; empty when there is none (or it cannot be read).
std::string EnvironmentProxy(const UTextRange<UTF8>& url);
