#include "win32/locale_info.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include "win32/environment.h"
#include "win32/utf_codec.h"
#include "win32/win32_result.h"

namespace win32 {
namespace {

// What the layer knows of a locale's number format.
struct NumberLocale {
  std::u16string decimal = u".";
  std::u16string thousand = u",";
  std::vector<unsigned> groups = {3};  // from the decimal point leftwards
  bool repeatLast = true;              // the last group repeats
};

// The items that do not come from the system: the Windows defaults.
constexpr DWORD kDigits = 2;
constexpr DWORD kLeadingZero = 1;
constexpr DWORD kNegativeOrder = 1;  // "-1.1"

struct IconvCloser {
  void operator()(void* converter) const noexcept { iconv_close(static_cast<iconv_t>(converter)); }
};

struct LocaleCloser {
  void operator()(locale_t locale) const noexcept { freelocale(locale); }
};
using LocaleObject = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleCloser>;

// The text, in the named character set, as UTF-8; false when the system's
// converters do not know the set or the text is not valid in it. The C
// library's own converters are used: they know every character set its
// locales can be built with.
bool CharsetToUtf8(const char* text, const char* charset, std::string& out) {
  const iconv_t opened = iconv_open("UTF-8", charset);
  if (opened == reinterpret_cast<iconv_t>(-1)) return false;
  const std::unique_ptr<void, IconvCloser> converter(opened);
  std::string input(text);
  char* in = input.data();
  std::size_t inLeft = input.size();
  out.clear();
  while (inLeft > 0) {
    char chunk[64];  // room for any one character
    char* next = chunk;
    std::size_t room = sizeof chunk;
    const std::size_t done = iconv(opened, &in, &inLeft, &next, &room);
    out.append(chunk, next);
    if (done == static_cast<std::size_t>(-1) && (errno != E2BIG || next == chunk)) return false;
  }
  return true;
}

// Locale text as UTF-16, read in the locale's own character set (its
// CODESET: a KOI8-R locale's no-break space is the byte 0x9A); false when it
// cannot be read so.
bool LocaleText(const char* text, locale_t locale, std::u16string& out) {
  std::string utf8;
  return CharsetToUtf8(text, nl_langinfo_l(CODESET, locale), utf8) &&
         Utf8ToUtf16(utf8.data(), utf8.size(), out);
}

// The locale name setlocale(LC_NUMERIC, "") would use.
std::string EnvironmentLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    std::string value;
    if (ReadEnvironmentVariable(variable, value) && !value.empty()) return value;
  }
  return "C";
}

// Reads the number format of a locale; false when it is not installed or
// its separators cannot be read in its character set. That character set
// (CODESET) belongs to the LC_CTYPE part, taken from the same name.
bool LoadNumberLocale(const std::string& name, NumberLocale& out) {
  const LocaleObject locale(
      newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, name.c_str(), locale_t{}));
  if (locale == nullptr) return false;
  NumberLocale result;
  if (!LocaleText(nl_langinfo_l(RADIXCHAR, locale.get()), locale.get(), result.decimal) ||
      !LocaleText(nl_langinfo_l(THOUSEP, locale.get()), locale.get(), result.thousand)) {
    return false;
  }
  // The C grouping string: sizes from the decimal point leftwards, the last
  // one repeating, unless a CHAR_MAX (or a zero or negative size) ends it.
  result.groups.clear();
  result.repeatLast = true;
  for (const char* g = nl_langinfo_l(GROUPING, locale.get()); *g != 0; ++g) {
    if (*g == CHAR_MAX || *g <= 0) {
      result.repeatLast = false;
      break;
    }
    result.groups.push_back(static_cast<unsigned>(*g) > 9 ? 9u : static_cast<unsigned>(*g));
  }
  if (result.groups.empty()) result.repeatLast = false;
  while (result.repeatLast && result.groups.size() >= 2 &&
         result.groups.back() == result.groups[result.groups.size() - 2]) {
    result.groups.pop_back();  // "3;3" repeating is "3" repeating
  }
  out = std::move(result);
  return true;
}

class UserLocale {
 public:
  NumberLocale Get() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!loaded_) {
      if (!LoadNumberLocale(EnvironmentLocaleName(), locale_)) LoadNumberLocale("C", locale_);
      loaded_ = true;
    }
    return locale_;
  }

  bool Set(const char* name) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (name == nullptr) {
      loaded_ = false;
      return true;
    }
    NumberLocale locale;
    if (!LoadNumberLocale(name, locale)) return false;
    locale_ = std::move(locale);
    loaded_ = true;
    return true;
  }

 private:
  std::mutex mutex_;
  bool loaded_ = false;
  NumberLocale locale_;
};

UserLocale& TheUserLocale() {
  static UserLocale* locale = new UserLocale();  // used by static destructors too
  return *locale;
}

bool KnownLocale(LCID locale) {
  return locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT ||
         locale == LOCALE_NEUTRAL || locale == LOCALE_INVARIANT;
}

NumberLocale LocaleFor(LCID locale) {
  return locale == LOCALE_INVARIANT ? NumberLocale{} : TheUserLocale().Get();
}

// The Windows grouping text: "3;0" for threes throughout, "3;2;0" for a
// three and then twos, "3" for a single three, "0" for none.
std::u16string GroupingText(const NumberLocale& locale) {
  if (locale.groups.empty()) return u"0";
  std::u16string text;
  for (unsigned group : locale.groups) {
    if (!text.empty()) text += u';';
    text += static_cast<char16_t>(u'0' + group);
  }
  if (locale.repeatLast) text += u";0";
  return text;
}

// Copies text with its NUL into out (size units) as the Win32 functions do.
template <class Unit>
int Deliver(const std::basic_string<Unit>& text, Unit* out, int size) {
  if (text.size() + 1 > static_cast<std::size_t>(INT_MAX)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  const int needed = static_cast<int>(text.size() + 1);
  if (size == 0) return needed;
  if (size < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(out, text.c_str(), static_cast<std::size_t>(needed) * sizeof(Unit));
  return needed;
}

// One item as text, or a number for the I items; false for unknown items.
bool LocaleItem(LCID locale, LCTYPE item, std::u16string& text, DWORD& number, bool& numeric) {
  numeric = false;
  switch (item) {
    case LOCALE_SDECIMAL:
      text = LocaleFor(locale).decimal;
      return true;
    case LOCALE_STHOUSAND:
      text = LocaleFor(locale).thousand;
      return true;
    case LOCALE_SGROUPING:
      text = GroupingText(LocaleFor(locale));
      return true;
    case LOCALE_SPOSITIVESIGN:
      text.clear();
      return true;
    case LOCALE_SNEGATIVESIGN:
      text.assign(1, u'-');
      return true;
    case LOCALE_IDIGITS:
      number = kDigits;
      break;
    case LOCALE_ILZERO:
      number = kLeadingZero;
      break;
    case LOCALE_INEGNUMBER:
      number = kNegativeOrder;
      break;
    default:
      return false;
  }
  numeric = true;
  text = std::u16string(1, static_cast<char16_t>(u'0' + number));
  return true;
}

// GetLocaleInfoW and GetLocaleInfoA; Unit is the unit of the output.
template <class Unit>
int GetLocaleInfo(LCID locale, LCTYPE type, Unit* data, int size) {
  if (size < 0 || (size > 0 && data == nullptr)) return Fail(ERROR_INVALID_PARAMETER);
  if (!KnownLocale(locale)) return Fail(ERROR_INVALID_PARAMETER);
  const LCTYPE item = type & ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP | LOCALE_RETURN_NUMBER);
  std::u16string text;
  DWORD number = 0;
  bool numeric = false;
  try {
    if (!LocaleItem(locale, item, text, number, numeric)) return Fail(ERROR_INVALID_FLAGS);
    if (type & LOCALE_RETURN_NUMBER) {
      if (!numeric) return Fail(ERROR_INVALID_FLAGS);
      constexpr int units = static_cast<int>(sizeof(DWORD) / sizeof(Unit));
      if (size == 0) return units;
      if (size < units) return Fail(ERROR_INSUFFICIENT_BUFFER);
      std::memcpy(data, &number, sizeof number);
      return units;
    }
    if constexpr (sizeof(Unit) == 1) {
      std::string narrow;
      if (!Utf16ToUtf8(text.data(), text.size(), narrow)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
      return Deliver(narrow, data, size);
    } else {
      return Deliver(text, data, size);
    }
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

// The digits of a NUMBERFMTW grouping (32: a three, then twos): the last
// digit repeats unless it is followed by a 0.
void GroupsOf(UINT grouping, std::vector<unsigned>& groups, bool& repeatLast) {
  groups.clear();
  repeatLast = grouping % 10 != 0;
  if (!repeatLast) grouping /= 10;
  std::vector<unsigned> reversed;
  for (; grouping != 0; grouping /= 10) reversed.push_back(grouping % 10);
  for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) {
    if (*it == 0) {  // a zero inside ends the grouping there
      repeatLast = false;
      break;
    }
    groups.push_back(*it);
  }
  if (groups.empty()) repeatLast = false;
}

// A number written out; false when value is not a number text.
bool FormatNumber(LPCWSTR value, UINT digits, UINT leadingZero, UINT grouping,
                  const std::u16string& decimal, const std::u16string& thousand,
                  UINT negativeOrder, std::u16string& out) {
  const WCHAR* p = value;
  const bool negative = *p == u'-';
  if (negative) ++p;
  std::string integer;
  std::string fraction;
  bool point = false;
  for (; *p != 0; ++p) {
    if (*p >= u'0' && *p <= u'9') {
      (point ? fraction : integer).push_back(static_cast<char>(*p));
    } else if (*p == u'.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (integer.empty() && fraction.empty()) return false;

  // Round half away from zero at the last shown decimal, or pad with zeros.
  const bool roundUp = fraction.size() > digits && fraction[digits] >= '5';
  fraction.resize(digits, '0');
  if (roundUp) {
    std::string all = integer + fraction;
    std::size_t i = all.size();
    while (i > 0 && all[i - 1] == '9') all[--i] = '0';
    if (i == 0) {
      all.insert(all.begin(), '1');
    } else {
      ++all[i - 1];
    }
    integer = all.substr(0, all.size() - digits);
    fraction = all.substr(all.size() - digits);
  }
  const std::size_t firstDigit = integer.find_first_not_of('0');
  integer.erase(0, firstDigit == std::string::npos ? integer.size() : firstDigit);
  const bool zero = integer.empty() && fraction.find_first_not_of('0') == std::string::npos;
  if (integer.empty() && (leadingZero != 0 || digits == 0)) integer.assign(1, '0');

  std::vector<unsigned> groups;
  bool repeatLast = false;
  GroupsOf(grouping, groups, repeatLast);
  // Where separators go, as digit counts from the right.
  std::vector<std::size_t> cuts;
  std::size_t grouped = 0;
  for (std::size_t g = 0; !groups.empty() && (g < groups.size() || repeatLast); ++g) {
    grouped += groups[g < groups.size() ? g : groups.size() - 1];
    if (grouped >= integer.size()) break;
    cuts.push_back(grouped);
  }
  std::u16string number;
  for (std::size_t i = 0; i < integer.size(); ++i) {
    if (!cuts.empty() && cuts.back() == integer.size() - i) {
      number += thousand;
      cuts.pop_back();
    }
    number.push_back(static_cast<char16_t>(integer[i]));
  }
  if (digits > 0) {
    number += decimal;
    for (char c : fraction) number.push_back(static_cast<char16_t>(c));
  }
  if (!negative || zero) {
    out = std::move(number);
    return true;
  }
  // NegativeOrder 0 to 4: (1.1) -1.1 - 1.1 1.1- 1.1 -
  static constexpr const char16_t* kBefore[] = {u"(", u"-", u"- ", u"", u""};
  static constexpr const char16_t* kAfter[] = {u")", u"", u"", u"-", u" -"};
  out.clear();
  out.append(kBefore[negativeOrder]).append(number).append(kAfter[negativeOrder]);
  return true;
}

std::u16string WideText(LPCWSTR text) {
  std::u16string out;
  for (; *text != 0; ++text) out.push_back(*text);
  return out;
}

}  // namespace

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size) noexcept {
  return GetLocaleInfo<WCHAR>(locale, type, data, size);
}

int GetLocaleInfoA(LCID locale, LCTYPE type, char* data, int size) noexcept {
  return GetLocaleInfo<char>(locale, type, data, size);
}

int GetNumberFormatW(LCID locale, DWORD flags, LPCWSTR value, const NUMBERFMTW* format,
                     LPWSTR out, int size) noexcept {
  if (value == nullptr || size < 0 || (size > 0 && out == nullptr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (!KnownLocale(locale)) return Fail(ERROR_INVALID_PARAMETER);
  if (format != nullptr ? flags != 0 : (flags & ~LOCALE_NOUSEROVERRIDE) != 0) {
    return Fail(ERROR_INVALID_FLAGS);
  }
  try {
    std::u16string text;
    bool formatted;
    if (format != nullptr) {
      if (format->NumDigits > 9 || format->LeadingZero > 1 || format->NegativeOrder > 4 ||
          format->lpDecimalSep == nullptr || format->lpThousandSep == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
      }
      formatted = FormatNumber(value, format->NumDigits, format->LeadingZero, format->Grouping,
                               WideText(format->lpDecimalSep), WideText(format->lpThousandSep),
                               format->NegativeOrder, text);
    } else {
      const NumberLocale own = LocaleFor(locale);
      // The locale's grouping as a NUMBERFMTW number: 3 repeating is 3,
      // a single 3 is 30, none is 0.
      UINT grouping = 0;
      for (unsigned group : own.groups) grouping = grouping * 10 + group;
      if (!own.groups.empty() && !own.repeatLast) grouping *= 10;
      formatted = FormatNumber(value, kDigits, kLeadingZero, grouping, own.decimal, own.thousand,
                               kNegativeOrder, text);
    }
    if (!formatted) return Fail(ERROR_INVALID_PARAMETER);
    return Deliver(text, out, size);
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

bool SetUserLocaleName(const char* name) noexcept {
  try {
    return TheUserLocale().Set(name);
  } catch (...) {
    return false;
  }
}

}  // namespace win32
