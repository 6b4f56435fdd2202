/*
 * Pins down how an owning string stores its text: up to 64 units inside the object, longer texts
 * in a heap buffer. The tests compare capacities and buffer addresses as well as contents, which
 * tells a copy, a takeover and a regrowth apart. Copies are cut to the exact length, while
 * appending may leave spare room. Several tests pass ranges that point into the string being
 * changed, read the unit after the end to find its NUL, or check that a refused call leaves the
 * text as it was.
 */
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "base/strings/auto_ustring.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/ustring_capacity.h"

namespace {

using U8 = CopiedUString<UTF8>;
using U16 = CopiedUString<UTF16>;

// The string copies the units, so the result outlives the local `text`; the pointer pair makes the
// length exactly `count`.
U8 Units(std::size_t count, char unit = 'a') {
  std::string text(count, unit);
  return U8(text.data(), text.data() + text.size());
}

// Only a view: a temporary argument lasts to the end of the full expression, which is enough when
// the range is used in place.
UTextRange<UTF8> R(const std::string& text) { return UTextRange<UTF8>(text); }

// `units` units past `begin`, computed without pointer arithmetic, for ranges
// whose units are never read.
const char* PastEnd(const char* begin, std::size_t units) {
  // C++ leaves pointer arithmetic beyond an array undefined, so the sum is made on the integer
  // value. The result must not be dereferenced.
  return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(begin) + units);
}

// Runs `operation`, expects std::out_of_range with exactly `text`.
template <class Operation>
void ExpectOutOfRange(Operation operation, const char* text) {
  // An exception of another type is not caught here, so it ends the calling test instead of
  // passing for the expected one.
  try {
    operation();
    ADD_FAILURE() << "no exception, expected: " << text;
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(), text);
  }
}

TEST(CopiedUString, InlineUpTo64UnitsThenExactHeap) {
  struct Row {
    std::size_t length;
    std::size_t capacity;
  } rows[] = {{0, 64}, {1, 64}, {64, 64}, {65, 65}, {1000, 1000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.length);
    U8 s = Units(row.length);
    EXPECT_EQ(s.Length(), row.length);
    // 65 is the first length that leaves the inline buffer, and it gets no spare unit.
    EXPECT_EQ(s.Capacity(), row.capacity);
    EXPECT_EQ(s.IsInline(), row.capacity == 64);
    U8 copy(s);
    EXPECT_EQ(copy.Capacity(), row.capacity);
    EXPECT_EQ(copy, s);
  }
  U8 defaulted;
  EXPECT_TRUE(defaulted.IsEmpty());
  EXPECT_TRUE(defaulted.IsInline());
  EXPECT_EQ(defaulted.Capacity(), 64u);
  const char* text = "abc";
  // A range whose end lies before its begin makes an empty string, not a huge length from the
  // negative difference.
  EXPECT_TRUE(U8(text + 2, text).IsEmpty());
}

TEST(CopiedUString, CopiesDropSpareCapacity) {
  U8 grown = Units(100);
  grown += 'b';  // capacity 200
  ASSERT_EQ(grown.Capacity(), 200u);
  // Construction and assignment both allocate for the 101 units in use, not for the 200 available.
  U8 copy(grown);
  EXPECT_EQ(copy.Capacity(), 101u);
  U8 assigned;
  assigned = grown;
  EXPECT_EQ(assigned.Capacity(), 101u);
  EXPECT_EQ(assigned, grown);
}

TEST(CopiedUString, AppendGrowth) {
  // A text that no longer fits gets the larger of the needed length and twice the old length: 40 +
  // 60 needs 100, which beats 80, while 64 + 1 needs 65 and gets 128. Doubling starts from the
  // length, not the capacity, so 0 + 100 gives 100 although the inline capacity was 64.
  struct Row {
    std::size_t length;
    std::size_t appended;
    std::size_t capacity;
  } rows[] = {
      {64, 1, 128},   // inline and full: doubles
      {0, 100, 100},  // the needed length beats twice the length
      {100, 1, 200},  // exact heap buffer, full: doubles
      {10, 54, 64},   // fits inline
      {65, 0, 65},    // an empty source changes nothing
      {40, 60, 100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.length << " + " << row.appended);
    U8 s = Units(row.length);
    s.Append(Units(row.appended, 'b'));
    EXPECT_EQ(s.Capacity(), row.capacity);
    EXPECT_EQ(s, R(std::string(row.length, 'a') + std::string(row.appended, 'b')));
  }
  U8 s = Units(64);
  s += 'z';
  EXPECT_EQ(s.Capacity(), 128u);
  EXPECT_EQ(s.Length(), 65u);
  EXPECT_EQ(s[64], 'z');
}

TEST(CopiedUString, AppendOfItsOwnUnits) {
  U8 inPlace = "0123456789";
  // The sum of 13 units fits inline, so "234" is copied behind the text within the same buffer.
  inPlace.Append(inPlace.Substring(2, 3));
  EXPECT_EQ(inPlace, "0123456789234");

  U8 grown = Units(64, 'x');
  // The mark makes the halves recognizable: a second half taken from the wrong place would not
  // have 'a' at index 64.
  grown[0] = 'a';
  grown.Append(grown.Text());  // needs a new buffer: copied before the old one goes
  EXPECT_EQ(grown.Capacity(), 128u);
  EXPECT_EQ(grown.Substring(64), grown.Substring(0, 64));
  EXPECT_EQ(grown[64], 'a');

  U8 heap = Units(100, 'y');
  // The argument is the string itself, in a full heap buffer. Its old units must stay readable
  // until both halves stand in the new buffer.
  heap += heap;
  EXPECT_EQ(heap, R(std::string(200, 'y')));
}

TEST(CopiedUString, Concatenation) {
  U8 shortText = UTextRange<UTF8>("abc") + "def";
  EXPECT_EQ(shortText, "abcdef");
  EXPECT_EQ(shortText.Capacity(), 64u);
  U8 longText = Units(40) + Units(40, 'b');
  // Two inline operands make a heap result with room for exactly their 80 units.
  EXPECT_EQ(longText.Capacity(), 80u);
  EXPECT_EQ(longText, R(std::string(40, 'a') + std::string(40, 'b')));
  U16 wide = UTextRange<UTF16>(u"ab") + u"cd";
  EXPECT_EQ(wide, u"abcd");
}

TEST(CopiedUString, Moves) {
  U8 inlineSource = "short";
  U8 target = Units(100);
  // An inline text has no buffer to hand over, so its units are carried across and the target
  // gives up its heap buffer for the inline one.
  target = std::move(inlineSource);
  EXPECT_EQ(target, "short");
  EXPECT_TRUE(target.IsInline());
  // The language leaves a moved-from object's state to its class; here it must be empty and
  // inline, whether its text was inline or on the heap.
  EXPECT_TRUE(inlineSource.IsEmpty());
  EXPECT_TRUE(inlineSource.IsInline());

  U8 heapSource = Units(100);
  // Kept to prove a takeover: the same address after the move means that the buffer changed hands
  // and no unit was copied.
  const char* buffer = heapSource.begin();
  U8 moved(std::move(heapSource));
  EXPECT_EQ(moved.begin(), buffer);
  EXPECT_EQ(moved.Capacity(), 100u);
  EXPECT_TRUE(heapSource.IsEmpty());
  EXPECT_EQ(heapSource.Capacity(), 64u);

  // Moving a string onto itself must keep text and buffer. Releasing the target first would
  // destroy the source.
  U8& self = moved;
  moved = std::move(self);
  EXPECT_EQ(moved.begin(), buffer);
  EXPECT_EQ(moved, R(std::string(100, 'a')));

  moved = moved;  // copy onto itself
  EXPECT_EQ(moved, R(std::string(100, 'a')));

  // The unit after an inline text moves with it, so a NUL-terminated text
  // stays terminated wherever it is moved.
  U8 terminated = MakeNulTerminated(Units(63), false);
  // Filled with 'x' so that a leftover unit at index 63, the last inline one, cannot pass for the
  // NUL.
  U8 filled = Units(64, 'x');
  filled = std::move(terminated);
  EXPECT_EQ(filled.Length(), 63u);
  EXPECT_EQ(filled.begin()[63], '\0');

  U16 wide = u"wide";
  U16 wideTarget;
  wideTarget = std::move(wide);
  EXPECT_EQ(wideTarget, u"wide");
  EXPECT_TRUE(wide.IsEmpty());
}

TEST(CopiedUString, AssignAndClear) {
  U8 s = Units(100);
  s[10] = 'k';
  // The source is units 10 to 79 of the buffer being replaced, so they must be copied before it is
  // released. Capacity drops from 100 to the exact 70.
  s.Assign(s.Substring(10, 70));  // a range inside the string itself
  EXPECT_EQ(s.Length(), 70u);
  EXPECT_EQ(s[0], 'k');
  EXPECT_EQ(s.Capacity(), 70u);
  s = UTextRange<UTF8>("range");
  EXPECT_EQ(s, "range");
  s.Clear();
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_TRUE(s.IsInline());
}

TEST(CopiedUString, SetEnd) {
  U8 s = "abc";
  // The end may move up to the full capacity. Length becomes 64 though only three units were
  // written, and the test reads none of the others.
  s.SetEnd(s.begin() + s.Capacity());
  EXPECT_EQ(s.Length(), 64u);
  s.SetEnd(s.begin() + 2);
  EXPECT_EQ(s, "ab");
  // The allowed ends run from begin() to begin() plus the capacity; one step outside on either
  // side throws.
  ExpectOutOfRange([&] { s.SetEnd(s.begin() + s.Capacity() + 1); }, "SetEnd out of range");
  ExpectOutOfRange([&] { s.SetEnd(s.begin() - 1); }, "SetEnd out of range");
  EXPECT_EQ(s, "ab");
}

TEST(CopiedUString, EraseByOffset) {
  struct Row {
    const char* text;
    std::size_t offset;
    std::size_t count;
    const char* expected;
  } rows[] = {
      {"abcdef", 0, U8::npos, ""},
      {"abcdef", 6, 5, "abcdef"},      // offset = length erases nothing
      {"abcdef", 1, 2, "adef"},
      {"abcdef", 2, 4, "ab"},          // reaches the end exactly
      {"abcdef", 2, 100, "ab"},
      {"abcdef", 2, SIZE_MAX - 1, "ab"},  // a huge count must not wrap a pointer
      {"abcdef", 3, 0, "abcdef"},
      {"", 5, 0, ""},                  // an empty string returns at once
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.text << " " << row.offset << " " << row.count);
    U8 s = row.text;
    char* result = s.Erase(row.offset, row.count);
    EXPECT_EQ(s, row.expected);
    // Erase returns the place of the gap, where the next kept unit now stands. The empty row is
    // left out: it returns before its offset 5 is looked at, and begin() + 5 would lie beyond its
    // text.
    if (*row.text != '\0') {
      EXPECT_EQ(result, s.begin() + row.offset);
    }
  }
  U8 s = "abc";
  // An offset equal to the length is allowed, one more is not, even with nothing to erase.
  ExpectOutOfRange([&] { s.Erase(4, 0); }, "erase first range error");
  EXPECT_EQ(s, "abc");
}

TEST(CopiedUString, EraseByPointers) {
  U8 s = "abcdef";
  // The range is half open: 'b' and 'c' go, and the result points at 'd', now at index 1.
  EXPECT_EQ(s.Erase(s.begin() + 1, s.begin() + 3), s.begin() + 1);
  EXPECT_EQ(s, "adef");
  s.Erase(s.begin() + 2, s.end());
  EXPECT_EQ(s, "ad");
  s.Erase(s.end(), s.end());
  EXPECT_EQ(s, "ad");

  U8 t = "abcdef";
  const char* outside = "zz";
  // Each call breaks one rule and gets its own message: the start must lie within the text, the
  // end must not pass the text's end, and the start must not come after the end.
  ExpectOutOfRange([&] { t.Erase(t.begin() + 7, t.end()); }, "erase start pointer error");
  ExpectOutOfRange([&] { t.Erase(outside, t.end()); }, "erase start pointer error");
  ExpectOutOfRange([&] { t.Erase(t.begin(), t.end() + 1); }, "erase end pointer error");
  ExpectOutOfRange([&] { t.Erase(t.begin() + 3, t.begin() + 2); }, "erase pointer overlap error");
  EXPECT_EQ(t, "abcdef");

  U8 empty;
  empty.Erase(outside, outside + 1);  // no checks on an empty string
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(CopiedUString, FindAndSubstring) {
  U8 s = "abcabc";
  EXPECT_EQ(s.Find('c'), 2u);
  // The offset says where the search begins, but the result still counts from the start of the
  // text. Starting at the very end, 6, finds nothing and does not throw.
  EXPECT_EQ(s.Find('c', 3), 5u);
  EXPECT_EQ(s.Find('a', 6), U8::npos);
  EXPECT_EQ(s.Find('z'), U8::npos);
  EXPECT_EQ(U8().Find('a'), U8::npos);

  EXPECT_EQ(s.Find("bc"), 1u);
  EXPECT_EQ(s.Find("bc", 2), 4u);
  EXPECT_EQ(s.Find("bcx", 2, 2), 4u);  // only the first two needle units count
  // "cab" occurs only at 2, so a search from 3 misses it.
  EXPECT_EQ(s.Find("cab", 3), U8::npos);
  EXPECT_EQ(s.Find("abc", 7), U8::npos);
  // An empty needle matches at once, while an empty text holds no needle of one unit.
  EXPECT_EQ(s.Find(""), 0u);
  EXPECT_EQ(U8().Find("a"), U8::npos);

  EXPECT_EQ(s.Substring(1, 2), "bc");
  EXPECT_EQ(s.Substring(4), "bc");
  // The count is clipped: from 4 only two units remain. An offset past the end gives an empty
  // range, where Erase would throw.
  EXPECT_EQ(s.Substring(4, 100), "bc");
  EXPECT_TRUE(s.Substring(7).IsEmpty());
}

TEST(CopiedUString, MakeNulTerminated) {
  U8 full = Units(64);
  // The NUL stands after the end and is not part of the length, so a full inline text needs 65
  // units and moves to the heap.
  U8 copy = MakeNulTerminated(std::move(full), false);
  EXPECT_EQ(copy.Length(), 64u);
  EXPECT_EQ(copy.Capacity(), 65u);
  EXPECT_EQ(copy.begin()[64], '\0');

  U8 inlineText = "0123456789";
  U8 inPlace = MakeNulTerminated(std::move(inlineText), false);
  EXPECT_EQ(inPlace, "0123456789");
  EXPECT_TRUE(inPlace.IsInline());
  EXPECT_EQ(inPlace.begin()[10], '\0');  // the NUL survived the moves

  U8 heap = Units(100);
  heap += 'b';
  const char* buffer = heap.begin();
  // 101 of 200 units are in use, so the NUL fits at index 101 and the buffer is kept.
  U8 sameBuffer = MakeNulTerminated(std::move(heap), false);
  EXPECT_EQ(sameBuffer.begin(), buffer);
  EXPECT_EQ(sameBuffer.begin()[101], '\0');

  U8 terminated(UTextRange<UTF8>("abc\0"));
  // With true the last unit gives way to the NUL, whatever it was: "abc\0" becomes "abc" and,
  // further down, "abc" becomes "ab".
  U8 dropped = MakeNulTerminated(std::move(terminated), true);
  EXPECT_EQ(dropped, "abc");
  EXPECT_EQ(dropped.begin()[3], '\0');

  // An empty text has no last unit to give up: its end would move before its begin, which SetEnd
  // refuses.
  ExpectOutOfRange([] { MakeNulTerminated(U8(), true); }, "SetEnd out of range");

  U16 wide = MakeNulTerminated(UTextRange<UTF16>(u"abc"), false);
  EXPECT_EQ(wide, u"abc");
  EXPECT_EQ(wide.begin()[3], u'\0');
  U16 wideTerminated = MakeNulTerminated(UTextRange<UTF16>(u"abc"), true);
  EXPECT_EQ(wideTerminated, u"ab");
  EXPECT_EQ(wideTerminated.begin()[2], u'\0');
  std::u16string units(64, u'w');
  UTextRange<UTF16> range(units.data(), units.data() + units.size());
  // 64 units and a NUL need 65; with true the NUL takes the place of the last unit and 64 are
  // enough.
  EXPECT_EQ(MakeNulTerminated(range, false).Capacity(), 65u);
  EXPECT_EQ(MakeNulTerminated(range, true).Capacity(), 64u);
}

TEST(CopiedUString, AssignNulTerminated) {
  U8 s = Units(100);
  s[20] = 'k';
  // Units 20 to 89 must be copied before the old buffer goes. The new capacity is 70 and one for
  // the NUL.
  s.AssignNulTerminated(s.Substring(20, 70), false);  // a range inside the string itself
  EXPECT_EQ(s.Length(), 70u);
  EXPECT_EQ(s[0], 'k');
  EXPECT_EQ(s.Capacity(), 71u);
  EXPECT_EQ(s.begin()[70], '\0');

  // The shorter text fits inline again, so capacity falls from 71 to 64.
  s.AssignNulTerminated(UTextRange<UTF8>("xy\0"), true);
  EXPECT_EQ(s, "xy");
  EXPECT_EQ(s.begin()[2], '\0');
  EXPECT_EQ(s.Capacity(), 64u);

  U16 wide = u"abcdef";
  // Source and destination overlap: "bcd" moves down one unit and the NUL lands at index 3, where
  // 'd' stood. Writing the NUL before the copy would lose that 'd'.
  wide.AssignWithTerminator(wide.Substring(1, 3), false);
  EXPECT_EQ(wide, u"bcd");
  EXPECT_EQ(wide.begin()[3], u'\0');

  U16 target;
  target.AssignNulTerminated(U16(u"taken"), false);
  EXPECT_EQ(target, u"taken");
  EXPECT_EQ(target.begin()[5], u'\0');
}

TEST(CopiedUString, Reset) {
  struct Row {
    std::size_t length;
    std::size_t hint;
    std::size_t capacity;
  } rows[] = {{3, 10, 64}, {100, 10, 100}, {3, 200, 200}, {0, 0, 64}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.length << " " << row.hint);
    U16 s = u"old";
    // Capacity follows the larger of length and hint but never falls below 64. Only sizes are
    // checked here, not what the units hold.
    s.Reset(row.length, row.hint);
    EXPECT_EQ(s.Length(), row.length);
    EXPECT_EQ(s.Capacity(), row.capacity);
    EXPECT_EQ(s.IsInline(), row.capacity == 64);
  }
}

TEST(CopiedUString, CapacityNeverWrapsOn64Bits) {
  constexpr std::size_t kMax = UINT32_MAX;
  EXPECT_EQ(GrownUStringCapacity(100, 101), 200u);
  EXPECT_EQ(GrownUStringCapacity(0, 1), 64u);
  // Doubling stops at the limit: twice 2^31 is 2^32, one more than 32 bits hold, so the answer is
  // UINT32_MAX, which still covers the needed 2^31 + 1.
  EXPECT_EQ(GrownUStringCapacity(std::size_t{1} << 31, (std::size_t{1} << 31) + 1), kMax);
  EXPECT_EQ(GrownUStringCapacity(3000000000u, 3000000001u), kMax);
  EXPECT_EQ(GrownUStringCapacity(kMax - 1, kMax), kMax);
  // A needed length above the limit cannot be met by capping, so it throws.
  EXPECT_THROW(GrownUStringCapacity(kMax, kMax + 1), std::length_error);
  EXPECT_THROW(ExactUStringCapacity(kMax + 1), std::length_error);
  EXPECT_THROW(AddUStringLengths(kMax, 1), std::length_error);
  EXPECT_THROW(AddUStringLengths(SIZE_MAX, SIZE_MAX), std::length_error);

  // A text longer than the 32-bit capacity is refused before any unit is
  // read. The ranges below only carry a length: their units are never read,
  // so no memory stands behind them.
  const char* units = "abc";
  UTextRange<UTF8> huge(units, PastEnd(units, std::size_t{1} << 32));
  EXPECT_THROW(U8{huge}, std::length_error);
  U8 s = "keep";
  EXPECT_THROW(s.Append(huge), std::length_error);
  // kMax units alone would be within the limit; the NUL makes it kMax + 1.
  EXPECT_THROW(s.AssignNulTerminated(UTextRange<UTF8>(units, PastEnd(units, kMax)), false),
               std::length_error);
  EXPECT_EQ(s, "keep");
}

TEST(AutoUString, TakesOverABufferOrCopies) {
  CopiedUString<UTF8> built = Units(100);
  built += 'b';  // spare capacity
  const char* buffer = built.begin();
  // Moving in takes the buffer with its spare room, 200 units, while building from a range, as
  // below, allocates just the 101 in use.
  AutoUString<UTF8> taken(std::move(built));
  EXPECT_EQ(taken.begin(), buffer);
  EXPECT_EQ(taken.Capacity(), 200u);

  AutoUString<UTF8> copied{UTextRange<UTF8>(taken)};
  EXPECT_EQ(copied.Capacity(), 101u);
  EXPECT_EQ(copied, taken);

  AutoUString<UTF8> literal = "text";
  literal += " more";
  EXPECT_EQ(literal, "text more");
  // `taken` is copied here, not moved, so the spare room is dropped in this direction too.
  CopiedUString<UTF8> exact = taken;
  EXPECT_EQ(exact.Capacity(), 101u);
}

}  // namespace
