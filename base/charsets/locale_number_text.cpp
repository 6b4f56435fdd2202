#include "base/charsets/locale_number_text.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/charsets/stream_transcoder.h"
#include "base/errors/utf_conversions.h"
#include "base/numerals/numeral_parsing.h"
#include "base/numerals/numerals.h"
#include "base/strings/ustring_builder.h"
#include "win32/locale_info.h"

namespace {

std::uint32_t SizeHint(std::size_t units, std::size_t factor) {
  return units < UINT32_MAX / factor ? static_cast<std::uint32_t>(units * factor) : UINT32_MAX;
}

// Passes ASCII text through a transcoder into a fresh string; a byte outside
// US-ASCII throws InvalidTextEncoding.
template <class Encoding>
CopiedUString<Encoding> FromAscii(const char* begin, const char* end, std::uint32_t sizeHint) {
  UStringBuilder<Encoding> builder(sizeHint);
  StreamTranscoder<Encoding, USAscii> transcoder(builder);
  transcoder.Begin(sizeHint);
  transcoder.Receive(begin, end);
  transcoder.End();
  return builder.TakeText();
}

// The grouping text ("3;0", "3;2;0") as NUMBERFMTW wants it: its digits 1 to
// 9 read as one decimal number, everything else skipped ("3;2;0" gives 32).
// The sizes are single digits, so a valid text stays far below 32 bits; a
// longer one is cut where it would overflow.
win32::UINT GroupingValue(const char* text) {
  win32::UINT value = 0;
  for (const char* p = text; *p != 0; ++p) {
    if (*p < '1' || *p > '9') continue;
    if (value > (UINT32_MAX - 9) / 10) break;
    value = value * 10 + static_cast<win32::UINT>(*p - '0');
  }
  return value;
}

// The user locale's number format; false when an item cannot be read.
struct UserNumberFormat {
  char leadingZero[2] = {};
  char grouping[10] = {};
  char16_t decimal[8] = {};
  char16_t thousand[8] = {};
  char negativeOrder[2] = {};

  bool Read() {
    using namespace win32;
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ILZERO, leadingZero, 2) != 0 &&
           GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SGROUPING, grouping, 10) != 0 &&
           GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8) != 0 &&
           GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousand, 8) != 0 &&
           GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_INEGNUMBER, negativeOrder, 2) != 0;
  }
};

}  // namespace

CopiedUString<UTF8> LocaleNumberText(const char* begin, const char* end, int decimals) {
  UTextRange<UTF8> digits(begin, end);
  CopiedUString<UTF16> wide = FromAscii<UTF16>(begin, end, SizeHint(digits.Length(), 2));
  CopiedUString<UTF16> value;
  value.AssignNulTerminated(wide.Text(), false);

  UserNumberFormat user;
  if (user.Read()) {
    win32::NUMBERFMTW format{};
    format.NumDigits = decimals > 0 ? static_cast<win32::UINT>(decimals) : 0;
    format.LeadingZero = UnsignedNumeralValue(UTextRange<UTF8>(user.leadingZero));
    format.Grouping = GroupingValue(user.grouping);
    format.lpDecimalSep = user.decimal;
    format.lpThousandSep = user.thousand;
    format.NegativeOrder = UnsignedNumeralValue(UTextRange<UTF8>(user.negativeOrder));

    int size = win32::GetNumberFormatW(win32::LOCALE_USER_DEFAULT, 0, value.Data(), &format,
                                       nullptr, 0);
    if (size > 0) {
      CopiedUString<UTF16> formatted;
      formatted.Reset(static_cast<std::size_t>(size), static_cast<std::size_t>(size));
      int written = win32::GetNumberFormatW(win32::LOCALE_USER_DEFAULT, 0, value.Data(), &format,
                                            formatted.Data(), size);
      if (written > 0) {
        // Cut at the first NUL unit.
        UTextRange<UTF16> text(formatted.Data(), formatted.Data() + written);
        const char16_t* stop = text.begin();
        while (stop != text.end() && *stop != 0) ++stop;
        return TranscodeU16ToU8(UTextRange<UTF16>(text.begin(), stop));
      }
    }
  }
  return FromAscii<UTF8>(begin, end, SizeHint(digits.Length(), 4));
}

CopiedUString<UTF8> LocaleIntegerText(std::uint64_t value) {
  ConstData<20> digits = UnsignedDecimalNumeral64(value, 1);
  return LocaleNumberText(digits.Text().begin(), digits.Text().end(), 0);
}
