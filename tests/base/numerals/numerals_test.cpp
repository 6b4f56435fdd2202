// Numeral texts, numeral parsing and the overflow checks, with the standard
// library's <charconv> as the reference at every boundary.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "base/numerals/numeral_parsing.h"
#include "base/numerals/numerals.h"
#include "base/numerals/overflow_checks.h"
#include "base/strings/join_ranges.h"

namespace {

constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint32_t kMax32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t kMinSigned64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMaxSigned64 = std::numeric_limits<std::int64_t>::max();

// N is deduced from the argument, so one helper serves formatters whose results have different
// capacities.
template <std::size_t N>
std::string Str(const ConstData<N>& data) {
  return std::string(data.Text().begin(), data.Text().end());
}

// The length comes from the string and not from a terminator. The callers keep the string in a
// named variable while the range is in use.
UTextRange<UTF8> Range(const std::string& text) {
  return UTextRange<UTF8>(text.data(), text.data() + text.size());
}

// The reference text. 32 bytes are enough for the bases used here: a 64-bit value takes at most 20
// characters in decimal, sign included, and 16 in hexadecimal. std::to_chars writes no terminating
// zero, so the string must be built from the returned end.
template <class T>
std::string StdText(T value, int base = 10) {
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, base);
  EXPECT_EQ(error, std::errc());
  return std::string(buffer, end);
}

// The second argument is the least number of digits, filled up with leading zeros. A zero value
// has no digits of its own, so 0 with a minimum of 0 gives the empty text and "0" needs a minimum
// of 1. The sign is not counted: -5 with a minimum of 3 becomes "-005", four characters.
TEST(NumeralFormatting, TableOfCases) {
  EXPECT_EQ(Str(UnsignedDecimalNumeral64(0, 0)), "");
  EXPECT_EQ(Str(UnsignedDecimalNumeral64(0, 1)), "0");
  EXPECT_EQ(Str(UnsignedDecimalNumeral64(5, 3)), "005");
  EXPECT_EQ(Str(UnsignedDecimalNumeral64(kMax64, 0)), "18446744073709551615");
  EXPECT_EQ(Str(UnsignedDecimalNumeral64(7, 20)), "00000000000000000007");
  EXPECT_EQ(Str(UnsignedDecimalNumeral(kMax32, 0)), "4294967295");
  EXPECT_EQ(Str(UnsignedDecimalNumeral(42, 10)), "0000000042");
  EXPECT_EQ(Str(HexadecimalNumeral(255, 0)), "ff");
  EXPECT_EQ(Str(HexadecimalNumeral(10, 4)), "000a");
  EXPECT_EQ(Str(HexadecimalNumeral(kMax32, 0)), "ffffffff");
  EXPECT_EQ(Str(HexadecimalNumeral(0, 0)), "");
  EXPECT_EQ(Str(DecimalNumeral64(-5, 3)), "-005");
  EXPECT_EQ(Str(DecimalNumeral64(kMinSigned64, 0)), "-9223372036854775808");
  EXPECT_EQ(Str(DecimalNumeral64(-1, 20)), "-00000000000000000001");  // 21 characters
  EXPECT_EQ(Str(DecimalNumeral64(12, 0)), "12");
  EXPECT_EQ(Str(DecimalNumeral64(0, 0)), "");
}

// The limits are the digit counts of the largest values: 20 for 64-bit decimal, 10 for 32-bit
// decimal and 8 for 32-bit hexadecimal. The table above shows that each limit itself still works;
// one more digit must throw.
TEST(NumeralFormatting, MinDigitsBeyondTheCapacityThrows) {
  EXPECT_THROW(UnsignedDecimalNumeral64(1, 25), ConstDataCapacityExceeded);
  EXPECT_THROW(UnsignedDecimalNumeral64(1, 21), ConstDataCapacityExceeded);
  EXPECT_THROW(UnsignedDecimalNumeral(1, 11), ConstDataCapacityExceeded);
  EXPECT_THROW(HexadecimalNumeral(1, 9), ConstDataCapacityExceeded);
  EXPECT_THROW(HexadecimalNumeral(1, 17), ConstDataCapacityExceeded);
  // The signed limit counts digits, not characters: 21 digits are refused for a positive value as
  // well, although -1 with 20 digits yields a text of 21 characters.
  EXPECT_THROW(DecimalNumeral64(1, 21), ConstDataCapacityExceeded);
  EXPECT_THROW(DecimalNumeral64(-1, 21), ConstDataCapacityExceeded);
  // A count this large does not fit a signed 32-bit integer; it must be refused like any other and
  // not wrap to a small or negative length.
  EXPECT_THROW(DecimalNumeral64(-1, 4000000000u), ConstDataCapacityExceeded);
}

// Shared by the 64-bit and the 32-bit unsigned tables, so the value has the wider type. The signed
// table has its own row type because it needs negative values.
struct ParseCase {
  const char* text;
  int status;
  std::uint64_t value;  // checked only when parsed
};

TEST(NumeralParsing, UnsignedTable) {
  const ParseCase cases[] = {
      {"18446744073709551615", kNumeralParsed, kMax64},
      {"18446744073709551616", kNumeralTooLarge, 0},
      {"00012", kNumeralParsed, 12},
      {"0", kNumeralParsed, 0},
      {"", kNotANumeral, 0},
      {"12a", kNotANumeral, 0},
      {"-1", kNotANumeral, 0},
      {"+1", kNotANumeral, 0},
      {" 1", kNotANumeral, 0},  // no blanks
      {"1 ", kNotANumeral, 0},
      // The tenfold is tested before the byte: a bad byte after a value above
      // (2^64 - 1) div 10 is "too large", after a smaller one "not a numeral".
      {"1844674407370955162x", kNumeralTooLarge, 0},
      {"1844674407370955161x", kNotANumeral, 0},
      {"184467440737095516150", kNumeralTooLarge, 0},
  };
  for (const ParseCase& c : cases) {
    // The output after a failure is left unchecked for this parser. The 32-bit and signed tests
    // below do check that a failed parse leaves their output alone.
    std::uint64_t value = 99;
    EXPECT_EQ(ParseUnsignedNumeral64(UTextRange<UTF8>(c.text), value), c.status) << c.text;
    if (c.status == kNumeralParsed) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// The rows cover both ways of being too large: 4294967296 fits 64 bits but not 32, while
// 18446744073709551616 overflows even 64 bits. The caller must see the same status for both.
TEST(NumeralParsing, ThirtyTwoBitTableWritesOnlyOnSuccess) {
  const ParseCase cases[] = {
      {"4294967295", kNumeralParsed, kMax32},
      {"4294967296", kNumeralTooLarge, 0},
      {"18446744073709551616", kNumeralTooLarge, 0},
      {"x", kNotANumeral, 0},
      {"", kNotANumeral, 0},
  };
  for (const ParseCase& c : cases) {
    // 99 is a value no row parses to, so finding it afterwards proves that nothing was written.
    std::uint32_t value = 99;
    EXPECT_EQ(ParseUnsignedNumeral(UTextRange<UTF8>(c.text), value), c.status) << c.text;
    EXPECT_EQ(value, c.status == kNumeralParsed ? c.value : 99) << c.text;
  }
}

// The two signs have different limits: the magnitude 9223372036854775808 parses with a minus and
// is too large without one. A single leading "+" is accepted here, unlike in the unsigned parser.
TEST(NumeralParsing, SignedTableWritesOnlyOnSuccess) {
  struct Case {
    const char* text;
    int status;
    std::int64_t value;
  };
  const Case cases[] = {
      {"-9223372036854775808", kNumeralParsed, kMinSigned64},
      {"-9223372036854775809", kNumeralTooLarge, 0},
      {"9223372036854775808", kNumeralTooLarge, 0},
      {"+9223372036854775807", kNumeralParsed, kMaxSigned64},
      {"+7", kNumeralParsed, 7},
      {"-0", kNumeralParsed, 0},
      {"-", kNotANumeral, 0},  // a sign alone
      {"+", kNotANumeral, 0},
      {"", kNotANumeral, 0},
      {"+-5", kNotANumeral, 0},  // a second sign is a bad byte
      {"--5", kNotANumeral, 0},
      {"-18446744073709551616", kNumeralTooLarge, 0},  // the unsigned status passes through
  };
  for (const Case& c : cases) {
    std::int64_t value = 99;
    EXPECT_EQ(ParseNumeral64(UTextRange<UTF8>(c.text), value), c.status) << c.text;
    EXPECT_EQ(value, c.status == kNumeralParsed ? c.value : 99) << c.text;
  }
}

// The wrappers turn a status into an exception of the matching type. ThrowNumeralError returns
// normally for kNumeralParsed, so it can be called with any of the three statuses.
TEST(NumeralParsing, ThrowingWrappers) {
  EXPECT_EQ(UnsignedNumeralValue("4294967295"), kMax32);
  EXPECT_THROW(UnsignedNumeralValue("4294967296"), NumeralTooLarge);
  EXPECT_THROW(UnsignedNumeralValue(""), NotANumeral);
  EXPECT_THROW(UnsignedNumeralValue("1.5"), NotANumeral);
  EXPECT_THROW(ThrowNumeralError(kNotANumeral), NotANumeral);
  EXPECT_THROW(ThrowNumeralError(kNumeralTooLarge), NumeralTooLarge);
  EXPECT_NO_THROW(ThrowNumeralError(kNumeralParsed));
  EXPECT_STREQ(NotANumeral().what(), "class NotANumeral");
  EXPECT_STREQ(NumeralTooLarge().what(), "class NumeralTooLarge");

  // Both kinds of failure give the fallback, so a caller cannot tell a bad text from one that is
  // too large, nor either of them from a text that really holds the fallback value.
  EXPECT_EQ(UnsignedNumeralValue64Or("18446744073709551615", 7), kMax64);
  EXPECT_EQ(UnsignedNumeralValue64Or("18446744073709551616", 7), 7u);
  EXPECT_EQ(UnsignedNumeralValue64Or("", 7), 7u);
  EXPECT_EQ(UnsignedNumeralValue64Or("1a", 7), 7u);
}

// Two parsers with different tolerance run over the same texts. The spaced one skips blanks
// wherever they stand, so "1 2 3" is 123, and it answers 0 for a failure, which looks the same as
// a real zero. The plain one accepts digits alone and reports success separately.
TEST(NumeralParsing, SpacedAndPlainDigits) {
  struct Case {
    const char* text;
    std::uint32_t spaced;
    bool digits;
    std::uint32_t stored;  // what ParseDecimalDigits leaves (starting from 99)
  };
  const Case cases[] = {
      {"1 2 3", 123, false, 99},
      {" 42 ", 42, false, 99},
      {"123", 123, true, 123},
      {"4294967295", kMax32, true, kMax32},
      {"4294967296", 0, false, 99},
      {"12x", 0, false, 99},
      {"", 0, false, 0},  // the empty text stores 0 and answers false
      {"   ", 0, false, 99},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpacedUnsignedNumeralValue(UTextRange<UTF8>(c.text)), c.spaced) << c.text;
    // Reset for each row, so that an untouched output (99) can be told from the 0 stored for the
    // empty text.
    std::uint32_t value = 99;
    EXPECT_EQ(ParseDecimalDigits(UTextRange<UTF8>(c.text), value), c.digits) << c.text;
    EXPECT_EQ(value, c.stored) << c.text;
  }
}

// The rows sit on both sides of each limit. 65536 * 65535 is 4294901760 and fits 32 bits, while
// 65536 * 65536 is exactly 2^32, one too many. For the 64-bit sum, 2^63 + (2^63 - 1) is the
// maximum itself. A zero factor must be accepted whatever the other one is.
TEST(OverflowChecks, Table) {
  EXPECT_TRUE(MultiplicationFits(0, kMax32));
  EXPECT_TRUE(MultiplicationFits(65536, 65535));
  EXPECT_FALSE(MultiplicationFits(65536, 65536));
  EXPECT_TRUE(MultiplicationFits64(0, kMax64));
  EXPECT_TRUE(MultiplicationFits64(kMax64 / 10, 10));
  EXPECT_FALSE(MultiplicationFits64(kMax64 / 10 + 1, 10));
  EXPECT_FALSE(AdditionFits(kMax32, 1));
  EXPECT_TRUE(AdditionFits(kMax32 - 1, 1));
  EXPECT_TRUE(AdditionFits(kMax32, 0));
  EXPECT_TRUE(AdditionFits64(std::uint64_t{1} << 63, (std::uint64_t{1} << 63) - 1));
  EXPECT_FALSE(AdditionFits64(std::uint64_t{1} << 63, std::uint64_t{1} << 63));
}

// The pieces have 3, 0, 4 and 2 bytes, 9 in all. The empty piece in the middle must neither stop
// the copying nor add anything.
TEST(JoinRanges, CopiesAsFarAsItFitsAndReturnsTheRest) {
  const UTextRange<UTF8> pieces[] = {"abc", "", "defg", "hi"};
  EXPECT_EQ(TotalLength(std::begin(pieces), std::end(pieces)), 9u);

  std::uint8_t buffer[12] = {};
  ByteCursor rest = JoinRanges(ByteCursor{buffer, buffer + 12}, std::begin(pieces), std::end(pieces));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 9), "abcdefghi");
  // The returned cursor starts behind the last byte written and keeps the old end, so 3 of the 12
  // bytes are still free for a later write.
  EXPECT_EQ(rest.position, buffer + 9);
  EXPECT_EQ(rest.end, buffer + 12);

  // A full output cuts the piece that does not fit and drops the later ones.
  std::uint8_t small[5] = {};
  rest = JoinRanges(ByteCursor{small, small + 5}, std::begin(pieces), std::end(pieces));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(small), 5), "abcde");
  EXPECT_EQ(rest.position, small + 5);
}

// The values around every boundary of a type, and a spread of random values
// of every bit length.
std::vector<std::uint64_t> Samples(std::uint64_t max) {
  // The fixed values are the places where a decimal or hexadecimal text gains a digit (9 to 10, 15
  // to 16, 99 to 100) and where multiplying by the base starts to overflow (max / 10 and its
  // successor).
  std::vector<std::uint64_t> values = {0, 1, 9, 10, 15, 16, 99, 100, max / 10, max / 10 + 1,
                                       max / 16, max - 1, max};
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(20240611);
  for (int bits = 1; bits <= 64; ++bits) {
    for (int i = 0; i < 8; ++i) {
      // Shifting a 64-bit value by 64 is undefined, so the full width takes the random value
      // unmasked. The mask bounds the length from above: a sample for 8 bits may be shorter than 8
      // bits.
      std::uint64_t value = bits == 64 ? random() : random() & ((std::uint64_t{1} << bits) - 1);
      // With a 32-bit maximum, samples that are too wide are dropped here, so the caller can
      // narrow the rest without losing bits.
      if (value <= max) values.push_back(value);
    }
  }
  return values;
}

// The minimum of 1 digit is what makes the texts comparable: std::to_chars writes "0" for zero,
// where a minimum of 0 would give the empty text.
TEST(NumeralProperty, DecimalAndHexadecimalTextsMatchToChars) {
  for (std::uint64_t value : Samples(kMax64)) {
    EXPECT_EQ(Str(UnsignedDecimalNumeral64(value, 1)), StdText(value)) << value;
  }
  for (std::uint64_t value : Samples(kMax32)) {
    std::uint32_t value32 = static_cast<std::uint32_t>(value);
    EXPECT_EQ(Str(UnsignedDecimalNumeral(value32, 1)), StdText(value32)) << value;
    EXPECT_EQ(Str(HexadecimalNumeral(value32, 1)), StdText(value32, 16)) << value;
  }
  for (std::uint64_t bits : Samples(kMax64)) {
    // Patterns from 2^63 upward become negative: kMax64, for example, turns into -1.
    std::int64_t value = static_cast<std::int64_t>(bits);  // covers both signs
    EXPECT_EQ(Str(DecimalNumeral64(value, 1)), StdText(value)) << value;
  }
  // The signed limits are tested by name, since the fixed samples are built around the unsigned
  // maximum and do not list 2^63 or 2^63 - 1.
  EXPECT_EQ(Str(DecimalNumeral64(kMinSigned64, 1)), StdText(kMinSigned64));
  EXPECT_EQ(Str(DecimalNumeral64(kMaxSigned64, 1)), StdText(kMaxSigned64));
}

// Our status for a digit text, and the one std::from_chars implies.
template <class T>
void ExpectParseAgrees(const std::string& text, int status, T value) {
  // T selects the range that is tested. When the value is out of range, std::from_chars still
  // moves its end past all the digits, so the check that the whole text was consumed holds for the
  // too-large texts as well.
  T expected = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
  ASSERT_EQ(end, text.data() + text.size()) << text;  // digit texts only
  if (error == std::errc::result_out_of_range) {
    EXPECT_EQ(status, kNumeralTooLarge) << text;
  } else {
    ASSERT_EQ(error, std::errc()) << text;
    EXPECT_EQ(status, kNumeralParsed) << text;
    // The value is compared after a success only, as std::from_chars leaves its output unchanged
    // on overflow.
    EXPECT_EQ(value, expected) << text;
  }
}

TEST(NumeralProperty, ParsingMatchesFromCharsAtEveryBoundary) {
  std::vector<std::string> texts;
  // The samples reach up to 64 bits on purpose: those above 2^32 - 1 act as too-large cases for
  // the 32-bit parser, those above 2^63 - 1 for the signed one.
  for (std::uint64_t value : Samples(kMax64)) texts.push_back(StdText(value));
  // One past the maxima, and far past them.
  for (const char* past : {"4294967296", "9223372036854775808", "18446744073709551616",
                           "99999999999999999999999"}) {
    texts.push_back(past);
  }
  for (const std::string& text : texts) {
    std::uint64_t value64 = 0;
    int status = ParseUnsignedNumeral64(Range(text), value64);
    ExpectParseAgrees(text, status, value64);
    std::uint32_t value32 = 0;
    status = ParseUnsignedNumeral(Range(text), value32);
    ExpectParseAgrees(text, status, value32);
    // The minus form goes to the signed parser alone, because std::from_chars takes no minus for
    // unsigned types and ExpectParseAgrees requires the whole text to be consumed.
    for (const std::string& signedText : {text, "-" + text}) {
      std::int64_t value = 0;
      status = ParseNumeral64(Range(signedText), value);
      ExpectParseAgrees(signedText, status, value);
    }
  }
  // The lowest value is written by the reference and read back, a round trip for the one magnitude
  // that needs its minus sign to fit.
  std::int64_t value = 0;
  const std::string lowest = StdText(kMinSigned64);
  int status = ParseNumeral64(Range(lowest), value);
  ExpectParseAgrees(lowest, status, value);
}

}  // namespace
