#include "base/charsets/terminal_text_codec.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

UTextRange<UTF8> Range(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }

std::string Encode(const char* charset, const std::string& text) {
  return TerminalTextCodec(charset).Encode(Range(text));
}

TEST(TerminalTextCodecTest, EncodesEveryCharacterWholeAndEscapesWhatCouldControlTheTerminal) {
  struct Case {
    const char* charset;
    std::string text;
    std::string bytes;
  };
  const Case cases[] = {
      // UTF-8 (and what the program writes itself, ASCII, LF and TAB) unchanged.
      {"UTF-8", "M\xC3\xBCller \xC2\x9B \xFF\xC3(", "M\xC3\xBCller \xC2\x9B \xFF\xC3("},
      {"utf8", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"ISO-8859-1", "a\tb\nc\\x1b", "a\tb\nc\\x1b"},
      // Latin-1: the set's letters as its bytes; CSI and OSC never raw.
      {"ISO-8859-1", "M\xC3\xBCller \xC3\x9B" "7m \xC3\x9D", "M\xFCller \xDB" "7m \xDD"},
      {"ISO-8859-1", "\xC2\x9B" "31m\xC2\x9D", "\\u009b31m\\u009d"},
      {"ISO-8859-1", "\xE6\x97\xA5 \xF0\x9F\x98\x80", "\\u65e5 \\U0001f600"},
      // Bytes that are not UTF-8 are shown, never passed on.
      {"ISO-8859-1", "\x9B\xFF\xC3(", "\\x9b\\xff\\xc3("},
      // 8-bit sets whose 0x80-0x9F are letters to them: a terminal may
      // still take them for controls.
      {"windows-1252", "\xE2\x82\xAC \xC3\xA9", "\\u20ac \xE9"},
      {"KOI8-R", "\xE2\x94\x80\xD0\x96", "\\u2500\xF6"},
      // Multi-byte sets: whole sequences, nothing left to pair with the
      // next ASCII byte.
      {"EUC-JP", "\xE6\x97\xA5\xE6\x9C\xAC\\x", "\xC6\xFC\xCB\xDC\\x"},
      {"EUC-JP", "\xC3\x9B\\", "\x8F\xAA\xE5\\"},
      {"EUC-JP", "\xC3\x28\\", "\\xc3(\\"},
      {"GB18030", "\xC3\xBC\xE6\x97\xA5\\n", "\xA8\xB9\xC8\xD5\\n"},
      {"GB18030", "\xF0\x9F\x98\x80", "\x94\x39\xFC\x36"},
      {"GB18030", "\xC2\x9B", "\\u009b"},
      // US-ASCII: everything else escaped.
      {"US-ASCII", "M\xC3\xBCller", "M\\u00fcller"},
      {"ANSI_X3.4-1968", "\xE2\x80\xAE", "\\u202e"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(c.charset, c.text), c.bytes) << c.charset << " " << c.text;
  }
}

TEST(TerminalTextCodecTest, DecodesOnlyTextOfTheSet) {
  struct Case {
    const char* charset;
    std::string bytes;
    bool decodes;
    std::string text;
  };
  const Case cases[] = {
      {"ISO-8859-1", "M\xFCller p\xE9", true, "M\xC3\xBCller p\xC3\xA9"},
      {"ISO-8859-1", "", true, ""},
      {"EUC-JP", "\xC6\xFC\xCB\xDC", true, "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"EUC-JP", "\xC6", false, ""},       // cut short
      {"EUC-JP", "a\xFF" "b", false, ""},  // no character
      {"GB18030", "\xA8\xB9\x94\x39\xFC\x36", true, "\xC3\xBC\xF0\x9F\x98\x80"},
      {"GB18030", "\x81", false, ""},
      {"UTF-8", "M\xC3\xBCller", true, "M\xC3\xBCller"},
      {"UTF-8", "M\xFCller", false, ""},
      {"UTF-8", "\xED\xA0\x80", false, ""},  // a surrogate
      {"US-ASCII", "abc", true, "abc"},
      {"US-ASCII", "M\xC3\xBCller", false, ""},
  };
  for (const Case& c : cases) {
    CopiedUString<UTF8> out(UTextRange<UTF8>("unchanged"));
    EXPECT_EQ(TerminalTextCodec(c.charset).Decode(Range(c.bytes), out), c.decodes)
        << c.charset << " " << c.bytes;
    EXPECT_EQ(std::string(out.begin(), out.end()), c.decodes ? c.text : "unchanged")
        << c.charset << " " << c.bytes;
  }
}

TEST(TerminalTextCodecTest, NamesTheSetAndRefusesAnUnknownOne) {
  EXPECT_EQ(TerminalTextCodec().Name(), "UTF-8");
  EXPECT_TRUE(TerminalTextCodec().IsUTF8());
  EXPECT_TRUE(TerminalTextCodec("utf8").IsUTF8());
  EXPECT_EQ(TerminalTextCodec("EUC-JP").Name(), "EUC-JP");
  EXPECT_FALSE(TerminalTextCodec("EUC-JP").IsUTF8());
  EXPECT_ANY_THROW(TerminalTextCodec("no-such-charset"));
}

}  // namespace
