// URLPath: a URL path built segment by segment.
#pragma once

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

class URLPath {
 public:
  // Appends '/' unless the path is empty or ends with '/', then the text
  // percent-encoded as one segment (a '/' in it becomes "%2f").
  void AppendSegment(const UTextRange<UTF8>& text);
  // For text that is already encoded: appends '/' unless the path is empty or
  // ends with '/', then the text as it is when the path was empty, else
  // without one leading '/'.
  void AppendPath(const UTextRange<UTF8>& text);
  // Removes one leading '/'.
  void RemoveLeadingSlash();

  const CopiedUString<UTF8>& Text() const noexcept { return path_; }

 private:
  // Appends '/' unless the path is empty or ends with '/'.
  void AppendSeparator();

  CopiedUString<UTF8> path_;
};
