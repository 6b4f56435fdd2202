/*
 * Brings path text into its stored form and classifies or searches it byte by byte, without asking
 * the system. Construction drops one trailing separator, and the root analysis builds on that:
 * "C:\" is stored as "C:", which FileLocationRoot::Of then reports as a root.
 */
#include "base/files/file_location.h"

#include <limits>
#include <utility>

namespace {

using WindowsPlatform::IsPathSeparator;

bool IsAsciiLetter(char byte) noexcept {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// The text without one trailing separator, when it has two or more bytes.
UTextRange<UTF8> WithoutTrailingSeparator(const UTextRange<UTF8>& text) noexcept {
  // The minimum of two bytes keeps "/" from turning into the empty location.
  if (text.Length() >= 2 && IsPathSeparator(text.end()[-1])) {
    return UTextRange<UTF8>(text.begin(), text.end() - 1);
  }
  return text;
}

}  // namespace

FileLocationRoot FileLocationRoot::Of(const UTextRange<UTF8>& text) noexcept {
  FileLocationRoot root;
  const std::size_t length = text.Length();
  if (length == 1 && IsPathSeparator(text[0])) {
    root.isRootOnly = true;
    return root;
  }
  if (length < 2) return root;
  if (IsAsciiLetter(text[0]) && text[1] == ':') {
    root.hasDrive = true;
    root.isRootOnly = length == 2;
  } else if (text[0] == '\\' && text[1] == '\\') {
    root.isUNC = true;
    root.isRootOnly = true;
    // Starts behind the two leading backslashes, which would otherwise end the scan at once.
    // "\\server\share" stops at index 8 and is no root; "\\server" runs through and stays one.
    for (std::size_t i = 2; i != length; ++i) {
      if (IsPathSeparator(text[i])) {
        root.isRootOnly = false;
        break;
      }
    }
  }
  return root;
}

FileLocation::FileLocation(CopiedUString<UTF8>&& text) : text_(std::move(text)) {
  // Tests the member, not the parameter, whose text has already been moved away.
  if (text_.Length() >= 2 && IsPathSeparator(text_.end()[-1])) text_.SetEnd(text_.end() - 1);
}

FileLocation::FileLocation(const UTextRange<UTF8>& text) : text_(WithoutTrailingSeparator(text)) {}

UTextRange<UTF8> FileLocation::TrimSeparators(const UTextRange<UTF8>& text) noexcept {
  const char* begin = text.begin();
  const char* end = text.end();
  while (begin != end && IsPathSeparator(*begin)) ++begin;
  while (end != begin && IsPathSeparator(end[-1])) --end;
  // Text of separators only gives an empty range, as begin has reached end. The range points into
  // the caller's bytes and must not outlive them.
  return UTextRange<UTF8>(begin, end);
}

std::int32_t FileLocation::FindLast(char byte) const noexcept {
  // Walks back from one past the last byte, so p is lowered before it is read; '/' in "a/b/c"
  // gives 3.
  for (const char* p = text_.end(); p != text_.begin();) {
    if (*--p == byte) {
      const auto index = static_cast<std::size_t>(p - text_.begin());
      // A text beyond 2 GiB has no 32-bit index for the byte.
      if (index > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return -1;
      return static_cast<std::int32_t>(index);
    }
  }
  return -1;
}
