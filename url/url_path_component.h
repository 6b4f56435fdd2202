// The first component of a URL path, with its parameters.
#pragma once

#include "base/strings/utext_range.h"

// Two ranges into a path text: the segment's name, and its parameters, which
// run from the segment's first ';' or '?' (included) to its end; without
// either byte they are empty.
struct URLPathComponent {
  UTextRange<UTF8> name;
  UTextRange<UTF8> parameters;
};

// The first segment of the path (up to the next '/') after one leading '/'
// is dropped. Throws NoSuchURLPathComponent when nothing is left.
URLPathComponent FirstURLPathComponent(const UTextRange<UTF8>& path);
