// Removing the dot segments "." and ".." of a URL path (RFC 3986, 5.2.4).
#pragma once

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

// The path with its dot segments removed by remove_dot_segments exactly as
// RFC 3986 writes it: removing the last segment of the output removes what
// follows its last '/', and that '/', so "/a//../b" gives "/a/b".
CopiedUString<UTF8> RemoveDotSegments(const UTextRange<UTF8>& path);
