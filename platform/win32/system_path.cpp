/*
 * Turns wide Win32 paths into UTF-8 system paths and holds the strict UTF-16 and UTF-8
 * conversions. ToSystemPath strips the long-path prefix, refuses forms that have no counterpart
 * here, converts the rest through WideToUtf8 and finally turns the separators. The converters set
 * no last error, and after a failure their output may hold part of the text.
 */
#include "platform/win32/system_path.h"

#include <new>

#include "platform/win32/error_codes.h"
#include "platform/win32/last_error.h"

namespace win32 {
namespace {

bool IsSeparator(WCHAR unit) { return unit == u'\\' || unit == u'/'; }

bool IsAsciiLetter(WCHAR unit) {
  return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Picks the shortest form for the code point, with six bits in each continuation byte: U+20AC
// becomes E2 82 AC. The caller must already have ruled out surrogates.
void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

bool WideToUtf8(std::u16string_view text, std::string& out) noexcept {
  try {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      char32_t c = text[i];
      if (IsHighSurrogate(c)) {
        // A high surrogate at the end of the text, or without a low one after it, makes the text
        // invalid.
        if (i + 1 >= text.size() || !IsLowSurrogate(text[i + 1])) return false;
        // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200,
        // which is U+1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      } else if (IsLowSurrogate(c)) {
        return false;
      }
      AppendUtf8(c, out);
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool Utf8ToWide(std::string_view text, std::u16string& out) noexcept {
  try {
    out.clear();
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
      const unsigned char lead = static_cast<unsigned char>(text[i]);
      char32_t c;
      std::size_t extra;
      char32_t minimum;
      if (lead < 0x80) {
        c = lead, extra = 0, minimum = 0;
      } else if (lead >= 0xC2 && lead <= 0xDF) {
        c = lead & 0x1F, extra = 1, minimum = 0x80;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        c = lead & 0x0F, extra = 2, minimum = 0x800;
      } else if (lead >= 0xF0 && lead <= 0xF4) {
        c = lead & 0x07, extra = 3, minimum = 0x10000;
      } else {
        // Refuses stray continuation bytes, C0 and C1, which could only begin overlong forms, and
        // F5 upwards, which would exceed U+10FFFF.
        return false;
      }
      // Guards the reads below against a sequence cut off by the end of the text. i is below the
      // size here, so the subtraction cannot wrap.
      if (text.size() - i <= extra) return false;
      for (std::size_t k = 1; k <= extra; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return false;
        c = (c << 6) | (next & 0x3F);
      }
      // The minimum catches overlong forms the lead byte does not reveal: E0 9F BF decodes to
      // 0x7FF, below 0x800. Encoded surrogates are refused too.
      if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
      if (c >= 0x10000) {
        // The reverse split: U+1F600 less 0x10000 is 0xF600, giving D83D and DE00.
        out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        out += static_cast<char16_t>(c);
      }
      i += extra + 1;
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool ToSystemPath(LPCWSTR path, std::string& out) noexcept {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::u16string_view text(path);
  if (text.starts_with(u"\\\\?\\")) {
    text.remove_prefix(4);
    // UNC is special only behind the prefix; a plain UNC\x is an ordinary relative path.
    if (text.size() >= 4 && (text[0] == u'U' || text[0] == u'u') &&
        (text[1] == u'N' || text[1] == u'n') && (text[2] == u'C' || text[2] == u'c') &&
        IsSeparator(text[3])) {
      SetLastError(ERROR_BAD_NETPATH);
      return false;
    }
  }
  // Runs after the prefix is gone, so \\?\C:\x is caught as well as C:\x, and a bare prefix counts
  // as empty.
  if (text.empty() || (text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == u':')) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1]) &&
      (text[0] == u'\\' || text[1] == u'\\')) {
    SetLastError(ERROR_BAD_NETPATH);
    return false;
  }
  if (!WideToUtf8(text, out)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  // Replacing single bytes after the conversion is sound because every byte of a multibyte UTF-8
  // sequence is 0x80 or higher and cannot equal a backslash.
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return true;
}

std::string ParentOfSystemPath(const std::string& path) {
  std::string text(path);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  // The trailing slashes are gone by now, so /a/b/ is searched as /a/b and yields /a. A path of
  // slashes alone has shrunk to one and yields the root.
  const std::size_t slash = text.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return text.substr(0, slash);
}

}  // namespace win32
