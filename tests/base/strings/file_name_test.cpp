/*
 * Checks which texts a file name accepts and which of two exceptions refuses the others. A helper
 * turns each construction into one of three outcomes, so a single table covers good names, bad
 * characters, the length limit and the reserved "." and "..". The remaining tests check that a
 * refused assignment keeps the old name and that the plain character test knows nothing of
 * reserved names.
 */
#include "base/strings/file_name.h"

#include <string>

#include <gtest/gtest.h>

namespace {

enum class Outcome { Accepted, Illegal, Reserved };

Outcome Check(const std::string& text) {
  try {
    // The string_view carries the length, so a NUL inside the text reaches the check instead of
    // ending the name.
    FileName name{UTextRange<UTF8>(std::string_view(text))};
    // An accepted name must come back unit for unit: trimming a final dot or space would fail.
    EXPECT_EQ(std::string(name.Text().begin(), name.Text().end()), text);
    return Outcome::Accepted;
  } catch (const IllegalFileNameReserved&) {
    return Outcome::Reserved;
  } catch (const IllegalFileName&) {
    return Outcome::Illegal;
  }
}

}  // namespace

TEST(FileName, AssignAcceptsOneComponentAndRefusesTheRest) {
  using enum Outcome;
  const struct {
    // Holds its own length, which the row with a NUL needs. The limit lies between the rows of 256
    // and 257 units.
    std::string text;
    Outcome outcome;
  } rows[] = {
      {"", Accepted},  // the empty name
      {"cli.config", Accepted},
      {"...", Accepted},
      {".hidden", Accepted},
      {"ends in dot.", Accepted},
      {"ends in space ", Accepted},
      {"caf\xC3\xA9 \xE2\x82\xAC", Accepted},  // UTF-8 sequences
      {"\x7F", Accepted},
      {std::string(256, 'n'), Accepted},
      {".", Reserved},
      {"..", Reserved},
      {std::string(257, 'n'), Illegal},  // too long: refused, not emptied
      {"a:b", Illegal},
      {"a/b", Illegal},
      {"a\\b", Illegal},
      {"a\tb", Illegal},
      {"\x01", Illegal},
      {"\x1F", Illegal},
      {std::string("a\0b", 3), Illegal},  // NUL would cut the name short
      {"\"", Illegal},
      {"*", Illegal},
      {"<", Illegal},
      {">", Illegal},
      {"?", Illegal},
      {"|", Illegal},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Check(row.text), row.outcome) << '"' << row.text << '"';
  }
}

TEST(FileName, RefusedTextLeavesTheNameUnchanged) {
  FileName name(UTextRange<UTF8>("kept.json"));
  EXPECT_THROW(name.Assign(".."), IllegalFileNameReserved);
  EXPECT_THROW(name.Assign("x?"), IllegalFileName);
  // The temporary string lives until the full expression ends, so the view stays valid throughout
  // Assign.
  EXPECT_THROW(name.Assign(UTextRange<UTF8>(std::string_view(std::string(300, 'x')))), IllegalFileName);
  EXPECT_EQ(name.Text(), UTextRange<UTF8>("kept.json"));
  const CopiedUString<UTF8>& text = name;  // usable where a relative text is taken
  EXPECT_EQ(text, UTextRange<UTF8>("kept.json"));
  // The empty text is accepted, which makes assigning it a way to clear a name.
  name.Assign(UTextRange<UTF8>());
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_STREQ(IllegalFileName().what(), "class IllegalFileName");
  EXPECT_STREQ(IllegalFileNameReserved().what(), "class IllegalFileNameReserved");
}

TEST(ContainsIllegalFileNameCharacter, TestsBytesNotReservedNames) {
  using WindowsPlatform::ContainsIllegalFileNameCharacter;
  EXPECT_FALSE(ContainsIllegalFileNameCharacter(".."));
  EXPECT_FALSE(ContainsIllegalFileNameCharacter(""));
  EXPECT_FALSE(ContainsIllegalFileNameCharacter("na\xC3\xAFve name.txt"));
  EXPECT_TRUE(ContainsIllegalFileNameCharacter("dir/name"));
  EXPECT_TRUE(ContainsIllegalFileNameCharacter("line\n"));
  // The length 2 is spelled out: without it the view would end before the NUL and hold only a
  // legal 'a'.
  EXPECT_TRUE(ContainsIllegalFileNameCharacter(UTextRange<UTF8>(std::string_view("a\0", 2))));
}
