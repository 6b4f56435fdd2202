#include "base/strings/control_character_escape.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::string Escaped(const std::string& text) {
  const CopiedUString<UTF8> escaped =
      EscapeControlCharacters(UTextRange<UTF8>(text.data(), text.data() + text.size()));
  return std::string(escaped.begin(), escaped.end());
}

TEST(EscapeControlCharacters, MakesEveryControlVisible) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"", ""},
      {"plain text, tab\tand\nline", "plain text, tab\tand\nline"},
      {std::string("a\0b", 3), "a\\x00b"},                    // NUL no longer ends the text
      {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
      {"real\rforged", "real\\x0dforged"},                      // CR cannot overwrite a line
      {"\x01\x08\x0b\x0c\x1f\x7f", "\\x01\\x08\\x0b\\x0c\\x1f\\x7f"},
      {"\xc2\x80\xc2\x9b" "1m\xc2\x9f", "\\u0080\\u009b1m\\u009f"},  // C1 in UTF-8
      {"\xc2\xa0\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",                  // printable UTF-8
       "\xc2\xa0\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"\x9b" "31m \x85", "\\x9b31m \\x85"},  // lone C1 bytes, which 8-bit terminals obey
      {"\xe2\x82\x9b", "\xe2\x82\x9b"},        // a continuation 0x80-0x9F inside a character
      {"\xc2", "\xc2"},                        // truncated: copied
      {"\xc0\x9b\xed\xa0\x80\xff", "\xc0\\x9b\xed\xa0\\x80\xff"},  // overlong, surrogate
      {"\\x1b stays", "\\x1b stays"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Escaped(c.text), c.shown) << c.shown;
    EXPECT_EQ(Escaped(Escaped(c.text)), c.shown) << "escaping twice changes nothing";
  }
}

}  // namespace
