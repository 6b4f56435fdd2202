/*
 * Defines the byte classes as compile-time sets and builds the case-blind text operations on the
 * folding tables. The accessors return references to constants with static storage, so a caller
 * may keep them. The comparisons lower both bytes through the table as they go and need no copy of
 * either text.
 */
#include "base/strings/ascii.h"

#include <cstring>

namespace Ascii {
namespace {

// The uint8_t braces pick the overload; plain int literals would be ambiguous between the uint8_t
// and char versions.
constexpr ByteSet kControls =
    ByteSet().AddRange(std::uint8_t{0x00}, std::uint8_t{0x1F}).Add(std::uint8_t{0x7F});
constexpr ByteSet kWhitespace("\t\n\r ");
constexpr ByteSet kBlanks("\t ");
constexpr ByteSet kLetters = ByteSet().AddRange('A', 'Z').AddRange('a', 'z');
constexpr ByteSet kDigits = ByteSet().AddRange('0', '9');
constexpr ByteSet kHexDigits = ByteSet().AddRange('0', '9').AddRange('A', 'F').AddRange('a', 'f');
// Add changes the set it is called on, so the union is built on a copy of the constant kLetters.
constexpr ByteSet kWordCharacters = ByteSet(kLetters).Add(kDigits).Add('_');

std::uint8_t UnitAt(const UTextRange<UTF8>& text, std::size_t i) noexcept {
  return static_cast<std::uint8_t>(text.begin()[i]);
}

}  // namespace

constinit const ByteSet NonWhitespaceControls = ByteSet(kControls).Remove("\t\n\r");

const ByteSet& Controls() { return kControls; }
const ByteSet& Whitespace() { return kWhitespace; }
const ByteSet& Blanks() { return kBlanks; }
const ByteSet& Letters() { return kLetters; }
const ByteSet& Digits() { return kDigits; }
const ByteSet& HexDigits() { return kHexDigits; }
const ByteSet& WordCharacters() { return kWordCharacters; }

int CompareIgnoringCase(const UTextRange<UTF8>& a, const UTextRange<UTF8>& b) noexcept {
  std::size_t common = a.Length() < b.Length() ? a.Length() : b.Length();
  for (std::size_t i = 0; i != common; ++i) {
    int x = LowerByte(UnitAt(a, i));
    int y = LowerByte(UnitAt(b, i));
    // For aB against Ad this gives 98 - 100 = -2; ab against ABC agrees over the 2 common bytes,
    // so the lengths decide and give -1.
    if (x != y) return x - y;
  }
  if (a.Length() == b.Length()) return 0;
  return a.Length() > b.Length() ? 1 : -1;
}

bool EqualIgnoringCase(const UTextRange<UTF8>& a, const UTextRange<UTF8>& b) noexcept {
  if (a.Length() != b.Length()) return false;
  for (std::size_t i = 0; i != a.Length(); ++i) {
    if (LowerByte(UnitAt(a, i)) != LowerByte(UnitAt(b, i))) return false;
  }
  return true;
}

void LowerCase(ConstByteCursor& in, ByteCursor& out) noexcept {
  while (in.position < in.end && out.position < out.end) {
    *out.position++ = LowerByte(*in.position++);
  }
}

std::string UpperCaseString(const UTextRange<UTF8>& text) {
  std::string result(text.begin(), text.end());
  for (char& c : result) c = static_cast<char>(RaiseByte(static_cast<std::uint8_t>(c)));
  return result;
}

}  // namespace Ascii

bool EqualRanges(const UTextRange<UTF8>& a, const UTextRange<UTF8>& b) noexcept {
  // The zero test keeps memcmp from receiving a null pointer, which an empty range may hold.
  return a.Length() == b.Length() &&
         (a.Length() == 0 || std::memcmp(a.begin(), b.begin(), a.Length()) == 0);
}
