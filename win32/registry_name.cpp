/*
 * Folds registry names so that they compare without regard to case, and cuts key paths into names
 * that a hive file can hold. The hive parser uses the two in turn: it splits a section's path,
 * then folds each name and passes both spellings on. Folding shares one locale object, made on
 * first use and never freed.
 */
#include "win32/registry_name.h"

#include <locale.h>
#include <wctype.h>

#include "win32/error_codes.h"

namespace win32 {
namespace {

// The locale whose character classes give the Unicode case mapping; null
// when the system has none, and then only ASCII letters are folded.
locale_t CaseLocale() noexcept {
  static const locale_t locale = [] {
    locale_t made = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (made == locale_t{}) made = ::newlocale(LC_CTYPE_MASK, "en_US.UTF-8", locale_t{});
    return made;
  }();
  return locale;
}

// Maps one unit to one unit, so a folded name keeps its length: a becomes A and, with a locale,
// U+00E9 becomes U+00C9. Surrogates are left alone, so characters beyond U+FFFF are not folded.
char16_t FoldUnit(char16_t unit) noexcept {
  if (unit < 0x80) return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit;
  if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
  const locale_t locale = CaseLocale();
  if (locale == locale_t{}) return unit;
  const wint_t upper = ::towupper_l(static_cast<wint_t>(unit), locale);
  return upper <= 0xFFFF && !(upper >= 0xD800 && upper <= 0xDFFF) ? static_cast<char16_t>(upper)
                                                                  : unit;
}

bool IsHighSurrogate(char16_t unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

// True when the key name can stand in a key path of the hive file.
bool IsWritableKeyName(std::u16string_view name) noexcept {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t unit = name[i];
    if (unit < 0x20) return false;
    if (IsHighSurrogate(unit)) {
      if (i + 1 == name.size() || !IsLowSurrogate(name[i + 1])) return false;
      ++i;
    } else if (IsLowSurrogate(unit)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::u16string FoldRegistryName(std::u16string_view name) {
  std::u16string folded(name);
  for (char16_t& unit : folded) unit = FoldUnit(unit);
  return folded;
}

DWORD SplitRegistryKeyPath(std::u16string_view path, std::vector<std::u16string>& out) {
  if (!path.empty() && path.back() == u'\\') path.remove_suffix(1);
  if (path.empty()) return ERROR_SUCCESS;
  std::size_t start = 0;
  while (true) {
    const std::size_t separator = path.find(u'\\', start);
    const std::u16string_view name =
        path.substr(start, separator == std::u16string_view::npos ? std::u16string_view::npos
                                                                  : separator - start);
    // A leading or doubled backslash ends here. Names found before the bad one stay in out, which
    // is not cleared on entry either.
    if (name.empty()) return ERROR_BAD_PATHNAME;
    if (name.size() > kMaxRegistryKeyNameLength || !IsWritableKeyName(name)) {
      return ERROR_INVALID_PARAMETER;
    }
    out.emplace_back(name);
    if (separator == std::u16string_view::npos) return ERROR_SUCCESS;
    start = separator + 1;
  }
}

// Null counts as the empty name. The view borrows the caller's characters, up to the NUL.
std::u16string_view RegistryNameView(const WCHAR* name) noexcept {
  return name == nullptr ? std::u16string_view() : std::u16string_view(name);
}

}  // namespace win32
