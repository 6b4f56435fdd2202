/*
 * Pins down how a text range is built from pointers, literals, writable arrays and strings, and
 * how it compares and searches. Rules about array lengths and implicit conversions are checked by
 * static_assert, so breaking one stops the build. The remaining tests run over pointers and
 * buffers at run time.
 */
#include <cstring>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

namespace {

// A writable buffer whose text ends at its first NUL; the rest is garbage.
constexpr std::size_t LengthOfBufferText() {
  char buffer[10] = {'a', 'b', '\0', 'z', 'z', 'z', 'z', 'z', 'z', 'z'};
  return UTextRange<UTF8>(buffer).Length();
}

constexpr std::size_t LengthOfUnterminatedBuffer() {
  // No NUL stops the scan here, so the array's size must. In constant evaluation a read past the
  // fourth element would not compile.
  char buffer[4] = {'a', 'b', 'c', 'd'};
  return UTextRange<UTF8>(buffer).Length();
}

// A writable buffer must never be read as a literal of N - 1 units.
static_assert(LengthOfBufferText() == 2);
static_assert(LengthOfUnterminatedBuffer() == 4);
static_assert(UTextRange<UTF8>("abc").Length() == 3);
// A literal's length comes from its array size, 4 - 1, so the NUL inside is kept.
static_assert(UTextRange<UTF8>("a\0b").Length() == 3);
static_assert(UTextRange<UTF16>(u"abcd").Length() == 4);
static_assert(std::is_convertible_v<const char (&)[4], UTextRange<UTF8>>);
static_assert(std::is_convertible_v<const CopiedUString<UTF8>&, UTextRange<UTF8>>);
// Ranges of different unit types must not convert silently.
static_assert(!std::is_convertible_v<const CopiedUString<UTF16>&, UTextRange<UTF8>>);

TEST(UTextRange, Construction) {
  const char* text = "hello";
  const char* none = nullptr;
  struct Row {
    const char* what;
    UTextRange<UTF8> range;
    const char* begin;
    std::size_t length;
  } rows[] = {
      {"pointer pair", UTextRange<UTF8>(text, text + 3), text, 3},
      {"reversed pair reads as empty", UTextRange<UTF8>(text + 3, text), text + 3, 0},
      {"NUL-terminated pointer", UTextRange<UTF8>(text), text, 5},
      {"null pointer", UTextRange<UTF8>(none), nullptr, 0},
      {"default", UTextRange<UTF8>(), nullptr, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.range.begin(), row.begin);
    EXPECT_EQ(row.range.Length(), row.length);
    EXPECT_EQ(row.range.IsEmpty(), row.length == 0);
    // For the reversed pair this shows that the end is pulled back to the begin, not merely that
    // the length reads as 0.
    EXPECT_EQ(static_cast<std::size_t>(row.range.end() - row.range.begin()), row.length);
  }
  // 3 units, the NUL and 6 more make 10; a scan for the NUL would give 3.
  std::string standard("std\0string", 10);
  EXPECT_EQ(UTextRange<UTF8>(standard).Length(), 10u);
  EXPECT_EQ(UTextRange<UTF8>(standard).begin(), standard.data());
  UTextRange<UTF8> empty("");
  EXPECT_EQ(empty.begin(), empty.end());
  EXPECT_EQ(UTextRange<UTF16>(static_cast<const char16_t*>(u"wide")).Length(), 4u);
}

TEST(UTextRange, WritableBufferIsReadUpToItsNul) {
  char buffer[100];
  // The filler makes a wrong reading visible: going by the array size would give 99 or 100 instead
  // of 2.
  std::memset(buffer, 'x', sizeof buffer);
  std::strcpy(buffer, "hi");
  EXPECT_EQ(UTextRange<UTF8>(buffer).Length(), 2u);
  CopiedUString<UTF8> copy = buffer;
  EXPECT_EQ(copy, "hi");
  EXPECT_EQ(copy.Length(), 2u);
}

TEST(UTextRange, ComparisonsAndSearches) {
  EXPECT_EQ(UTextRange<UTF8>("abc"), UTextRange<UTF8>("abc"));
  EXPECT_NE(UTextRange<UTF8>("abc"), UTextRange<UTF8>("abd"));
  EXPECT_NE(UTextRange<UTF8>("ab"), UTextRange<UTF8>("abc"));
  // One begins at a real address and the other at null; equality looks at the units alone.
  EXPECT_EQ(UTextRange<UTF8>(""), UTextRange<UTF8>());

  EXPECT_TRUE(UTextRange<UTF8>("ab") < UTextRange<UTF8>("abc"));
  EXPECT_FALSE(UTextRange<UTF8>("abc") < UTextRange<UTF8>("ab"));
  EXPECT_FALSE(UTextRange<UTF8>("abc") < UTextRange<UTF8>("abc"));
  // Bytes compare as unsigned, 127 before 128. As signed char, 0x80 would be -128 and come first.
  EXPECT_TRUE(UTextRange<UTF8>("\x7f") < UTextRange<UTF8>("\x80"));

  const char* text = "abc";
  EXPECT_TRUE(UTextRange<UTF8>("abc").Contains('c'));
  EXPECT_FALSE(UTextRange<UTF8>(text + 3, text).Contains('a'));
  EXPECT_TRUE(UTextRange<UTF8>("abc").StartsWith("ab"));
  EXPECT_TRUE(UTextRange<UTF8>("").StartsWith(""));
  EXPECT_FALSE(UTextRange<UTF8>("ab").StartsWith("abc"));
}

}  // namespace
