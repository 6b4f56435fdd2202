/*
 * Grows one path text in place. Each append settles the separator first, so "a" then "b" gives
 * "a/b", while an empty path gains no '/'.
 */
#include "url/url_path.h"

#include "base/codecs/url_byte_sets.h"
#include "url/url_coding.h"

void URLPath::AppendSeparator() {
  if (!path_.IsEmpty() && path_[path_.Length() - 1] != '/') path_ += '/';
}

void URLPath::AppendSegment(const UTextRange<UTF8>& text) {
  AppendSeparator();
  path_.Append(URLEncode(text, URLPathSegmentCharacters()));
}

void URLPath::AppendPath(const UTextRange<UTF8>& text) {
  if (path_.IsEmpty()) {
    path_.Append(text);
    return;
  }
  AppendSeparator();
  // Only one '/' is dropped: "a" with "//b" gives "a//b".
  path_.Append(text.StartsWith("/") ? UTextRange<UTF8>(text.begin() + 1, text.end()) : text);
}

void URLPath::RemoveLeadingSlash() {
  if (path_.StartsWith("/")) path_.Erase(0, 1);
}
