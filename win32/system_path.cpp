#include "win32/system_path.h"

#include <new>

#include "win32/error_codes.h"
#include "win32/last_error.h"
#include "win32/utf_codec.h"

namespace win32 {
namespace {

bool IsSeparator(WCHAR unit) { return unit == u'\\' || unit == u'/'; }

bool IsAsciiLetter(WCHAR unit) {
  return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

}  // namespace

bool ToSystemPath(LPCWSTR path, std::string& out) noexcept {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::u16string_view text(path);
  if (text.starts_with(u"\\\\?\\")) {
    text.remove_prefix(4);
    // The separator test keeps this to real UNC forms: \\?\UNCLE passes, since its fourth unit is
    // 'L'.
    if (text.size() >= 4 && (text[0] == u'U' || text[0] == u'u') &&
        (text[1] == u'N' || text[1] == u'n') && (text[2] == u'C' || text[2] == u'c') &&
        IsSeparator(text[3])) {
      SetLastError(ERROR_BAD_NETPATH);
      return false;
    }
  }
  if (text.empty() || (text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == u':')) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1]) &&
      (text[0] == u'\\' || text[1] == u'\\')) {
    SetLastError(ERROR_BAD_NETPATH);
    return false;
  }
  try {
    if (!Utf16ToUtf8(text.data(), text.size(), out)) {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  // Replacing bytes after the conversion is sound because in UTF-8 the byte of '\' does not occur
  // inside a longer sequence.
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return true;
}

std::string ParentOfSystemPath(const std::string& path) {
  std::string text(path);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  const std::size_t slash = text.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/a" the text before the slash is empty, so the root is named outright.
  if (slash == 0) return "/";
  return text.substr(0, slash);
}

std::string NameOfSystemPath(const std::string& path) {
  std::string text(path);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  const std::size_t slash = text.rfind('/');
  // For "/" the part after the slash would be empty, so the size test returns the root itself.
  if (slash == std::string::npos || text.size() == 1) return text;
  return text.substr(slash + 1);
}

}  // namespace win32
