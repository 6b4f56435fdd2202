/*
 * Finds the first segment by scanning pointers. The ranges returned point into the caller's text,
 * which must outlive them.
 */
#include "url/url_path_component.h"

#include "url/url_errors.h"

URLPathComponent FirstURLPathComponent(const UTextRange<UTF8>& path) {
  const char* begin = path.StartsWith("/") ? path.begin() + 1 : path.begin();
  const char* end = path.end();
  // Both "" and "/" end here, but "//a" passes and yields an empty name.
  if (begin == end) throw NoSuchURLPathComponent();
  const char* segmentEnd = begin;
  while (segmentEnd != end && *segmentEnd != '/') ++segmentEnd;
  const char* parameters = begin;
  while (parameters != segmentEnd && *parameters != ';' && *parameters != '?') ++parameters;
  return URLPathComponent{UTextRange<UTF8>(begin, parameters),
                          UTextRange<UTF8>(parameters, segmentEnd)};
}
