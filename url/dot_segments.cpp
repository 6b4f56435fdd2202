#include "url/dot_segments.h"

#include <cstddef>

namespace {

using Range = UTextRange<UTF8>;

// Drops a trailing '/', then everything from the last '/' on; without a '/'
// left the output becomes empty.
void RemoveLastSegment(CopiedUString<UTF8>& output) {
  if (output.IsEmpty()) return;
  if (output[output.Length() - 1] == '/') output.SetEnd(output.end() - 1);
  const char* p = output.end();
  while (p != output.begin() && *(p - 1) != '/') --p;
  output.SetEnd(p == output.begin() ? p : p - 1);
}

Range Behind(const Range& input, std::size_t count) {
  return Range(input.begin() + count, input.end());
}

}  // namespace

CopiedUString<UTF8> RemoveDotSegments(const UTextRange<UTF8>& path) {
  static constexpr char kSlash[] = "/";
  CopiedUString<UTF8> output;
  Range input = path;
  while (!input.IsEmpty()) {
    if (input.StartsWith("../")) {
      input = Behind(input, 3);
    } else if (input.StartsWith("./")) {
      input = Behind(input, 2);
    } else if (input.StartsWith("/./")) {
      input = Behind(input, 2);
    } else if (input == Range("/.")) {
      input = Range(kSlash);
    } else if (input.StartsWith("/../")) {
      input = Behind(input, 3);
      RemoveLastSegment(output);
    } else if (input == Range("/..")) {
      input = Range(kSlash);
      RemoveLastSegment(output);
    } else if (input == Range(".") || input == Range("..")) {
      break;
    } else {
      // The first segment, with its leading '/', up to the next '/'.
      const char* end = input.begin() + (input[0] == '/' ? 1 : 0);
      while (end != input.end() && *end != '/') ++end;
      output.Append(Range(input.begin(), end));
      input = Range(end, input.end());
    }
  }
  return output;
}
