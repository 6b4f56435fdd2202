/*
 * Converts UTF-8 paths to the wide, NUL-terminated form that system calls take, adding the
 * long-path prefix where it is both needed and possible. The cheap length tests come first, so
 * ordinary short paths take the plain conversion.
 */
#include "base/files/windows_path.h"

#include <algorithm>
#include <utility>

#include "base/errors/utf_conversions.h"
#include "base/files/file_io_error.h"
#include "base/files/file_location.h"
#include "base/strings/text_splitting.h"
#include "win32/error_codes.h"

namespace WindowsPlatform {
namespace {

bool EndsWith(const UTextRange<UTF16>& text, const UTextRange<UTF16>& suffix) noexcept {
  // The length test must come first: it keeps the start of the compared tail from falling before
  // the text.
  return text.Length() >= suffix.Length() &&
         EqualWideRanges(UTextRange<UTF16>(text.end() - suffix.Length(), text.end()), suffix);
}

bool Contains(const UTextRange<UTF16>& text, const UTextRange<UTF16>& needle) noexcept {
  return FindLastWideRange(text, needle) != text.end();
}

}  // namespace

CopiedUString<UTF16> MakeWideText(const UTextRange<UTF8>& text) {
  return MakeNulTerminated(TranscodeU8ToU16(text), false);
}

CopiedUString<UTF16> ToWindowsPath(const UTextRange<UTF8>& path, std::uint32_t limit) {
  // The system takes a NUL-terminated path: a NUL inside would cut it short
  // and name another file.
  if (path.Contains('\0')) throw InvalidFileLocation(FileLocation(path), win32::ERROR_INVALID_NAME);
  // UTF-8 never has fewer bytes than UTF-16 has units, so a short byte count proves the wide path
  // is short too.
  if (path.Length() < limit) return MakeWideText(path);
  const FileLocationRoot root = FileLocationRoot::Of(path);
  if (!root.hasDrive && !root.isUNC) return MakeWideText(path);
  CopiedUString<UTF16> wide = TranscodeU8ToU16(path);
  // The units decide: "C:\" and 200 two-byte letters are 403 bytes but 203 units, under a limit of
  // 259.
  if (wide.Length() < limit) return MakeNulTerminated(std::move(wide), false);
  // Behind the prefix the system neither accepts '/' as a separator nor resolves dot components.
  // Slashes are therefore unified first, which also lets the next test catch "/../", and dotted
  // paths stay unprefixed.
  wide = ReplaceAll(wide, u"/", u"\\");
  if (Contains(wide, u"\\..\\") || Contains(wide, u"\\.\\") ||
      EndsWith(wide, u"\\.") || EndsWith(wide, u"\\..")) {
    return MakeNulTerminated(std::move(wide), false);
  }
  CopiedUString<UTF16> prefixed(u"\\\\?\\");
  if (root.isUNC) {
    prefixed.Append(u"UNC");
    // Drops one of the two leading backslashes: "\\server\share" becomes "\\?\UNC\server\share".
    prefixed.Append(UTextRange<UTF16>(wide.begin() + 1, wide.end()));
  } else {
    prefixed.Append(wide);
  }
  return MakeNulTerminated(std::move(prefixed), false);
}

bool EqualWideRanges(const UTextRange<UTF16>& a, const UTextRange<UTF16>& b) noexcept {
  return a == b;
}

const char16_t* FindLastWideRange(const UTextRange<UTF16>& haystack,
                                  const UTextRange<UTF16>& needle) noexcept {
  if (haystack.IsEmpty() || needle.IsEmpty() || needle.Length() > haystack.Length()) {
    return haystack.end();
  }
  const char16_t* found =
      std::find_end(haystack.begin(), haystack.end(), needle.begin(), needle.end());
  return found;
}

}  // namespace WindowsPlatform
