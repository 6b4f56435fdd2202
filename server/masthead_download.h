// Fetching the masthead a server offers, for the trust dialogue.
#pragma once

#include <cstdint>

#include "base/strings/copied_ustring.h"

// The time the whole download may take, connect included, in microseconds.
inline constexpr std::int64_t kMastheadDownloadTimeLimit = 5000000;

// The body of a GET of the "masthead" resource at the server's root (any
// path of the URL is replaced), as UTF-8 text. The server's certificate is
// not checked at all: the text is only trusted once its signature has been
// verified by the caller. Transport errors of the sender (libcurl's error
// 28 once kMastheadDownloadTimeLimit has passed, however steadily the body
// comes), UnexpectedHTTPResponse (any status but 200) and
// WholeBodyTooLarge (a body past kWholeBodyLimit) propagate; so do the
// failures of the machine hive's check (base/registry/registry_hive_check.h),
// made before the sender takes its tunables from that view.
CopiedUString<UTF8> DownloadMasthead(const UTextRange<UTF8>& serverURL);
