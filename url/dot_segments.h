// Removing the dot segments "." and ".." of a URL path (RFC 3986, 5.2.4).
#pragma once

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

// The path with its dot segments removed by remove_dot_segments, with one
// rule of its own: removing the last segment of the output first drops a
// trailing '/' of the output, so an output "/a/" loses both the '/' and "a".
CopiedUString<UTF8> RemoveDotSegments(const UTextRange<UTF8>& path);
