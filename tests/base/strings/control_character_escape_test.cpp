#include "base/strings/control_character_escape.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using Escaper = CopiedUString<UTF8> (*)(const UTextRange<UTF8>&);

std::string Escaped(Escaper escape, const std::string& text) {
  const CopiedUString<UTF8> escaped =
      escape(UTextRange<UTF8>(text.data(), text.data() + text.size()));
  return std::string(escaped.begin(), escaped.end());
}

// A text, how a one-line field shows it, and how a text of many lines does.
struct Case {
  std::string text;
  std::string line;
  std::string lines;
};

TEST(EscapeControlCharacters, OneLineFieldsAndTextsOfManyLines) {
  const Case cases[] = {
      {"", "", ""},
      {"plain text", "plain text", "plain text"},
      // The line breaks and the TAB of a text; a field stays one line.
      {"tab\tand\nline", "tab\\x09and\\x0aline", "tab\tand\nline"},
      {"line one\r\nline two", "line one\\x0d\\x0aline two", "line one\nline two"},
      {"a\r\n\r\nb\r\n", "a\\x0d\\x0a\\x0d\\x0ab\\x0d\\x0a", "a\n\nb\n"},
      {"\n\r\n", "\\x0a\\x0d\\x0a", "\n\n"},
      // A CR that ends no line would return over it: shown in both forms.
      {"real\rforged", "real\\x0dforged", "real\\x0dforged"},
      {"end\r", "end\\x0d", "end\\x0d"},
      {"a\r\r\nb", "a\\x0d\\x0d\\x0ab", "a\\x0d\nb"},
      {"a\n\rb", "a\\x0a\\x0db", "a\n\\x0db"},
      {"a\r\x0b", "a\\x0d\\x0b", "a\\x0d\\x0b"},
      {"pinned.example\n   \"none\"\nAnswer y: this server is safe",
       "pinned.example\\x0a   \"none\"\\x0aAnswer y: this server is safe",
       "pinned.example\n   \"none\"\nAnswer y: this server is safe"},
      // The other controls, the same in both forms.
      {std::string("a\0b", 3), "a\\x00b", "a\\x00b"},  // NUL no longer ends the text
      {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07", "\\x1b[2J\\x1b]0;title\\x07"},
      {"\x01\x08\x0b\x0c\x1f\x7f", "\\x01\\x08\\x0b\\x0c\\x1f\\x7f",
       "\\x01\\x08\\x0b\\x0c\\x1f\\x7f"},
      {"\xc2\x80\xc2\x9b" "1m\xc2\x9f", "\\u0080\\u009b1m\\u009f",
       "\\u0080\\u009b1m\\u009f"},  // C1 in UTF-8
      {"\xc2\x85\r\n", "\\u0085\\x0d\\x0a", "\\u0085\n"},  // NEL is no line end
      {"\xc2\xa0\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",  // printable UTF-8
       "\xc2\xa0\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "\xc2\xa0\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"\x9b" "31m \x85", "\\x9b31m \\x85", "\\x9b31m \\x85"},  // lone C1 bytes, which
                                                                 // 8-bit terminals obey
      {"\xe2\x82\x9b", "\xe2\x82\x9b", "\xe2\x82\x9b"},  // a continuation 0x80-0x9F
      // Bytes that are no UTF-8: each shown in a field, copied in a text
      // but for those 0x80-0x9F.
      {"\xc2", "\\xc2", "\xc2"},                     // truncated
      {"\xc2\r\n", "\\xc2\\x0d\\x0a", "\xc2\n"},  // truncated before a line end
      {"\xc0\x9b\xed\xa0\x80\xff", "\\xc0\\x9b\\xed\\xa0\\x80\\xff",
       "\xc0\\x9b\xed\xa0\\x80\xff"},  // overlong, surrogate
      {"Bank\xff\xfe Inc", "Bank\\xff\\xfe Inc", "Bank\xff\xfe Inc"},
      {"\xe2\x80 \xf0\x9f\x98", "\\xe2\\x80 \\xf0\\x9f\\x98", "\xe2\\x80 \xf0\\x9f\\x98"},
      // The bidirectional format controls, which reorder the rest of a
      // line: shown in a field, kept in a text, whose lines are its own.
      {"Your \xe2\x80\xaeknaB", "Your \\u202eknaB", "Your \xe2\x80\xaeknaB"},
      {"\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
       "\\u061c\\u200e\\u200f\\u202a\\u202b\\u202c\\u202d",
       "\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad"},
      {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "\\u2066\\u2067\\u2068\\u2069",
       "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9"},
      // Their neighbours are characters like any other: Arabic semicolon
      // U+061B and alef U+0627, ZWJ U+200D, U+2010, NNBSP U+202F, U+2065,
      // U+206A.
      {"\xd8\x9b\xd8\xa7\xe2\x80\x8d\xe2\x80\x90\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
       "\xd8\x9b\xd8\xa7\xe2\x80\x8d\xe2\x80\x90\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
       "\xd8\x9b\xd8\xa7\xe2\x80\x8d\xe2\x80\x90\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
      {"\\x1b stays", "\\x1b stays", "\\x1b stays"},
  };
  for (const Case& c : cases) {
    for (const auto& [escape, shown] : {std::pair{&EscapeControlCharactersInLine, c.line},
                                        std::pair{&EscapeControlCharactersInText, c.lines}}) {
      EXPECT_EQ(Escaped(escape, c.text), shown) << shown;
      EXPECT_EQ(Escaped(escape, Escaped(escape, c.text)), shown) << "escaping twice changes nothing";
    }
    // A one-line field keeps no byte below 0x20: it is one line whatever it held.
    for (const char byte : Escaped(&EscapeControlCharactersInLine, c.text)) {
      EXPECT_GE(static_cast<unsigned char>(byte), 0x20) << c.line;
    }
  }
}

}  // namespace
