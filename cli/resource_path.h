// The resource argument of a request, escaped for the URL.
#pragma once

#include "base/strings/copied_ustring.h"

struct EscapedResource {
  CopiedUString<UTF8> path;
  // A custom site's name was written in the deployment character set.
  bool encodedInDeploymentCharset = false;
};

// Escapes only spaces ("%20"); every other byte stays, '%' included, so an
// escape already in the text is kept. A custom site whose name holds
// non-ASCII text ("/custom/<name>" with a byte of 0x80 or above anywhere in
// the resource; the name ends at the next '/', '?' or '#') has its name
// converted into the deployment character set first. What the user typed in
// ASCII stays as typed where the set keeps its bytes; of the bytes the
// conversion makes, the controls, the space, '/', '?', '#', '%' and '\' are
// escaped too (and the dots of a converted "." or ".."), so that the name is
// one path segment whatever the set. A name that set cannot carry, or whose
// converted bytes do not read back as the name, writes "The resource name
// contains invalid characters. Use only KTD encoding characters for this
// field." to standard error and throws a CLIError with an empty message and
// exit code -1.
EscapedResource EscapeResourcePath(const UTextRange<UTF8>& resource);
