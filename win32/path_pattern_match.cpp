#include "win32/path_pattern_match.h"

namespace win32 {
namespace {

char16_t FoldAscii(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Units of the character that starts at index i.
std::size_t CharacterLength(std::u16string_view text, std::size_t i) {
  return IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
}

}  // namespace

bool MatchesWildcard(std::u16string_view name, std::u16string_view pattern) noexcept {
  if (pattern == u"*.*") return true;
  // Greedy matching with one backtrack point: the last '*' seen, and the place
  // in the name where its run would end next. Linear in practice, and never
  // worse than quadratic.
  std::size_t n = 0;
  std::size_t p = 0;
  std::size_t starPattern = std::u16string_view::npos;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starPattern = ++p;
      starName = n;
    } else if (p < pattern.size() && pattern[p] == u'?') {
      ++p;
      n += CharacterLength(name, n);
    } else if (p < pattern.size() && FoldAscii(pattern[p]) == FoldAscii(name[n])) {
      ++p;
      ++n;
    } else if (starPattern != std::u16string_view::npos) {
      starName += CharacterLength(name, starName);
      n = starName;
      p = starPattern;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

BOOL PathMatchSpecW(LPCWSTR name, LPCWSTR patterns) noexcept {
  if (name == nullptr || patterns == nullptr) return FALSE;
  const std::u16string_view file(name);
  std::u16string_view rest(patterns);
  for (;;) {
    while (!rest.empty() && rest.front() == u' ') rest.remove_prefix(1);
    const std::size_t end = rest.find(u';');
    const std::u16string_view pattern = rest.substr(0, end);
    if (!pattern.empty() && MatchesWildcard(file, pattern)) return TRUE;
    if (end == std::u16string_view::npos) return FALSE;
    rest.remove_prefix(end + 1);
  }
}

}  // namespace win32
