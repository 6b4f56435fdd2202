#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/strings/text_comparison.h"
#include "base/strings/text_splitting.h"

namespace {

using Range = UTextRange<UTF8>;

// A range over a std::string, embedded NUL bytes included.
Range R(const std::string& s) { return Range(s.data(), s.data() + s.size()); }

std::string S(const Range& r) { return std::string(r.begin(), r.Length()); }

}  // namespace

TEST(TextComparison, CompareCStringToRange) {
  struct Case {
    const char* text;
    std::string range;
    int expected;
  };
  const Case cases[] = {
      {"day", "day", 0},
      {"day", "days", -1},         // the text ends first
      {"day", "da", 'y'},          // past the range's end: minus 0
      {"", "", 0},
      {"", "a", -1},
      {nullptr, "", 0},            // null reads as the empty text
      {"b", "a", 1},
      {"abc", "abd", 'c' - 'd'},
      {"\x80", "\x7f", 1},         // bytes are unsigned
      {"a", std::string("a\0", 2), -1},  // a NUL in the range is a byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareCStringToRange(c.text, R(c.range)), c.expected)
        << (c.text ? c.text : "(null)") << " vs " << c.range;
  }
}

TEST(TextComparison, CompareCStringToRangeOverTheSameBytes) {
  // A range that starts where the text starts is compared like any other: a
  // shorter range over the same bytes is not equal to the text.
  const char* text = "abc";
  EXPECT_EQ(CompareCStringToRange(text, Range(text, text + 3)), 0);
  EXPECT_EQ(CompareCStringToRange(text, Range(text, text + 2)), 'c');
}

TEST(TextComparison, EqualityAndOrder) {
  const std::string abc = "abc";
  Range reversed(abc.data() + 2, abc.data());
  EXPECT_TRUE(EqualTexts(Range("abc"), R(abc)));
  EXPECT_FALSE(EqualTexts(Range("abc"), Range("abd")));
  EXPECT_FALSE(EqualTexts(Range("ab"), Range("abc")));
  EXPECT_TRUE(EqualTexts(Range(), reversed));  // reversed reads as empty
  EXPECT_TRUE(EqualTexts(UTextRange<UTF16>(u"ab"), UTextRange<UTF16>(u"ab")));
  EXPECT_FALSE(EqualTexts(UTextRange<UTF16>(u"ab"), UTextRange<UTF16>(u"a")));
  EXPECT_TRUE(EqualData(R(std::string("\0\xff", 2)), R(std::string("\0\xff", 2))));
  EXPECT_FALSE(EqualData(R(std::string("\0", 1)), Range()));
  EXPECT_TRUE(EqualBytes(abc.data(), abc.data() + 2, "abx"));
  EXPECT_FALSE(EqualBytes(abc.data(), abc.data() + 3, "abx"));
  EXPECT_TRUE(EqualBytes(abc.data() + 2, abc.data(), "x"));  // reversed: nothing to compare

  struct Order {
    std::string a, b;
    bool less;
  };
  for (const Order& o : {Order{"ab", "abc", true}, Order{"abc", "ab", false},
                         Order{"\x7f", "\x80", true}, Order{"\x80", "\x7f", false},
                         Order{"abc", "abc", false}, Order{"", "a", true}, Order{"", "", false}}) {
    EXPECT_EQ(R(o.a) < R(o.b), o.less) << o.a << " < " << o.b;
  }
  EXPECT_TRUE(Range().StartsWith(Range()));
  EXPECT_TRUE(Range("abc").StartsWith(Range()));
  EXPECT_TRUE(Range("abc").StartsWith(Range("ab")));
  EXPECT_FALSE(Range("ab").StartsWith(Range("abc")));
  EXPECT_FALSE(reversed.Contains('a'));
  EXPECT_TRUE(R(abc).Contains('c'));
  EXPECT_EQ(UTextRange<UTF16>(u"h\u00e9llo").Length(), 5u);
}

TEST(TextComparison, SearchFindsTheFirstOccurrence) {
  struct Case {
    std::string haystack, pattern;
    std::size_t expected;  // offset of the answer; the haystack's length means last
  };
  const Case cases[] = {
      {"abc", "", 0},     // an empty pattern is found at first
      {"", "", 0},
      {"ab", "abc", 2},   // longer than the haystack
      {"abc", "d", 3},
      {"aab", "ab", 1},
      {"abab", "ab", 0},  // the leftmost occurrence wins
      {"xxab", "ab", 2},  // at the very end
      {std::string("a\0b", 3), std::string("\0b", 2), 1},
  };
  for (const Case& c : cases) {
    const char* first = c.haystack.data();
    const char* last = first + c.haystack.size();
    const char* found = SearchBytes(first, last, c.pattern.data(), c.pattern.data() + c.pattern.size());
    EXPECT_EQ(static_cast<std::size_t>(found - first), c.expected) << c.haystack << " / " << c.pattern;

    std::u16string wideHaystack(c.haystack.begin(), c.haystack.end());
    std::u16string widePattern(c.pattern.begin(), c.pattern.end());
    const char16_t* wideFirst = wideHaystack.data();
    const char16_t* wideFound =
        SearchWideUnits(wideFirst, wideFirst + wideHaystack.size(), widePattern.data(),
                        widePattern.data() + widePattern.size());
    EXPECT_EQ(static_cast<std::size_t>(wideFound - wideFirst), c.expected) << c.haystack;
  }
}

TEST(TextComparison, CopyBoundedAndStdString) {
  char buffer[8] = {};
  Range source("hello");
  Range rest = CopyBounded(source, buffer, buffer + 3);
  EXPECT_EQ(std::string(buffer, 3), "hel");
  EXPECT_EQ(S(rest), "lo");
  EXPECT_EQ(rest.end(), source.end());
  rest = CopyBounded(source, buffer, buffer + 8);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  EXPECT_TRUE(rest.IsEmpty());
  EXPECT_EQ(rest.begin(), source.end());
  rest = CopyBounded(source, buffer + 8, buffer);  // reversed destination: no room
  EXPECT_EQ(rest.begin(), source.begin());

  EXPECT_EQ(ToStdString(nullptr, nullptr), "");
  const std::string bytes("a\0\xff", 3);
  EXPECT_EQ(ToStdString(bytes.data(), bytes.data() + 3), bytes);
  EXPECT_EQ(ToStdString(bytes.data() + 3, bytes.data()), "");
}

TEST(TextSplitting, Trim) {
  struct Case {
    std::string text, trimmed, trimmedLeft;
  };
  const Case cases[] = {
      {" \t a b \r\n", "a b", "a b \r\n"},
      {"ab", "ab", "ab"},
      {"", "", ""},
      {"\xa0x\xa0", "\xa0x\xa0", "\xa0x\xa0"},  // 0xA0 is not ASCII whitespace
      {"\x0b x\x0c", "\x0b x\x0c", "\x0b x\x0c"},  // nor are VT and FF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S(Trim(R(c.text))), c.trimmed) << c.text;
    EXPECT_EQ(S(TrimLeft(R(c.text))), c.trimmedLeft) << c.text;
  }
  // Whitespace only: an empty range at the end.
  const std::string spaces = "   ";
  Range trimmed = Trim(R(spaces));
  EXPECT_TRUE(trimmed.IsEmpty());
  EXPECT_EQ(trimmed.begin(), spaces.data() + 3);
}

TEST(TextSplitting, SplitText) {
  struct Case {
    std::string text, separator;
    bool trim, keepEmpty;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"A,,B,", ",", false, true, {"A", "", "B", ""}},
      {"A,,B,", ",", false, false, {"A", "B"}},
      {" A , B ", ",", true, false, {"A", "B"}},
      {" A , B ", ",", false, false, {" A ", " B "}},
      {"A, ,B", ",", true, true, {"A", "", "B"}},  // whitespace only becomes empty
      {"A, ,B", ",", true, false, {"A", "B"}},
      {"a,b", "", false, false, {"a,b"}},          // an empty separator: one piece
      {"", ",", false, true, {""}},
      {"", ",", false, false, {}},
      {"A::B::", "::", false, true, {"A", "B", ""}},
      {"A:B", "::", false, false, {"A:B"}},
  };
  for (const Case& c : cases) {
    std::vector<Range> pieces = SplitText(R(c.text), R(c.separator), c.trim, c.keepEmpty);
    std::vector<std::string> texts;
    for (const Range& piece : pieces) {
      texts.push_back(S(piece));
      // The pieces point into the text.
      EXPECT_GE(piece.begin(), c.text.data());
      EXPECT_LE(piece.end(), c.text.data() + c.text.size());
    }
    EXPECT_EQ(texts, c.pieces) << '"' << c.text << "\" at \"" << c.separator << '"';
  }
}

TEST(TextSplitting, ReplaceAll) {
  struct Case {
    std::string text, pattern, replacement, expected;
  };
  const Case cases[] = {
      {"aaa", "aa", "X", "Xa"},  // left to right, no overlap
      {"abc", "", "X", "abc"},   // an empty pattern changes nothing
      {"", "a", "X", ""},
      {"a.b.c", ".", "::", "a::b::c"},
      {"abab", "ab", "", ""},
      {"xab", "ab", "yz", "xyz"},
      {"abc", "abcd", "X", "abc"},
  };
  for (const Case& c : cases) {
    CopiedUString<UTF8> result = ReplaceAll(R(c.text), R(c.pattern), R(c.replacement));
    EXPECT_EQ(S(result), c.expected) << c.text;
    EXPECT_EQ(result.Capacity(), 256u) << c.text;  // the builder's size hint
  }
  // Past the hint the buffer grows as an append does: max(2 x length, needed).
  std::string text(200, 'a');
  CopiedUString<UTF8> grown = ReplaceAll(R(text), Range("a"), Range("bb"));
  EXPECT_EQ(S(grown), std::string(400, 'b'));
  EXPECT_EQ(grown.Capacity(), 512u);

  CopiedUString<UTF16> wide = ReplaceAll(UTextRange<UTF16>(u"h\u00e9h\u00e9h"),
                                         UTextRange<UTF16>(u"h\u00e9"), UTextRange<UTF16>(u"-"));
  EXPECT_EQ(std::u16string(wide.begin(), wide.end()), u"--h");
}
