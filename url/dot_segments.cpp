#include "url/dot_segments.h"

#include <cstddef>

namespace {

using Range = UTextRange<UTF8>;

// Removes the output's last segment and the '/' in front of it: everything
// from the last '/' on, or all of it when it holds no '/'. The last segment
// of an output ending in '/' is the empty one behind that '/'.
void RemoveLastSegment(CopiedUString<UTF8>& output) {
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
