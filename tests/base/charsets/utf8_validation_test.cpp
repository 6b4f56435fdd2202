// UTF-8 validation: the first ill-formed sequence and its bytes, checked by
// hand and against Python's UTF-8 decoder, which reports the same maximal
// ill-formed subsequence.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/charsets/utf8_validation.h"
#include "tests/win32/temp_directory.h"

namespace {

UTextRange<UTF8> Text(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }

// The units text a failure lists for the bytes.
std::string UnitsOf(const std::string& bytes) {
  // Indexed by half a byte: 0xC3 gives 12 and 3, so the text gets "\xC3" as four visible
  // characters. The loop variable must be unsigned, because a negative char shifted right would
  // index before the table.
  static const char kDigits[] = "0123456789ABCDEF";
  std::string units;
  for (unsigned char byte : bytes) {
    units += "\\x";
    units += kDigits[byte >> 4];
    units += kDigits[byte & 15];
  }
  return units;
}

TEST(ValidateUTF8, ReportsTheFirstIllFormedSequence) {
  struct Case {
    const char* what;
    std::string text;
    const char* offending;  // null: well-formed
  };
  // The offending bytes end where no valid sequence could go on. E2 82 is a sound start of a
  // three-byte character, so both bytes are listed when "(" follows; E0 allows only A0 to BF next,
  // so in E0 80 AF the lead stands alone.
  const Case cases[] = {
      {"empty", "", nullptr},
      {"ASCII", "plain text", nullptr},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", nullptr},
      {"noncharacter U+FFFE", "\xEF\xBF\xBE", nullptr},
      {"largest code point", "\xF4\x8F\xBF\xBF", nullptr},
      {"NUL inside", std::string("a\0b", 3), nullptr},
      {"lead without trail", "A\xC3(", "\\xC3"},
      {"cut short at the end", "ok\xE2\x82", "\\xE2\\x82"},
      {"four-byte cut short", "\xF0\x9F\x98", "\\xF0\\x9F\\x98"},
      {"overlong slash", "\xC0\xAF", "\\xC0"},
      {"overlong C1", "\xC1\xBF", "\\xC1"},
      {"overlong three bytes", "\xE0\x80\xAF", "\\xE0"},
      {"overlong four bytes", "\xF0\x80\x80\xAF", "\\xF0"},
      {"surrogate", "\xED\xA0\x80", "\\xED"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\\xF4"},
      {"lead F5", "\xF5\x80\x80\x80", "\\xF5"},
      {"byte FF", "x\xFF", "\\xFF"},
      {"stray trail byte", "\x80", "\\x80"},
      {"only the first fault counts", "\xE2\x82(\xFF", "\\xE2\\x82"},
  };
  for (const Case& c : cases) {
    CharacterSetResult result = ValidateUTF8(Text(c.text));
    if (c.offending == nullptr) {
      EXPECT_TRUE(result.Succeeded()) << c.what;
      EXPECT_EQ(result.Code(), 0) << c.what;
      // A well-formed text has no offending units to compare, and a null pointer must not reach
      // the comparison below.
      continue;
    }
    EXPECT_EQ(result.Code(), U_INVALID_CHAR_FOUND) << c.what;
    EXPECT_EQ(result.Function(), "") << c.what;
    EXPECT_EQ(result.Units(), c.offending) << c.what;
  }
  // Pins the whole message, in which 10 is ICU's number for U_INVALID_CHAR_FOUND and the bytes
  // appear as escapes, not raw.
  EXPECT_STREQ(ValidateUTF8(Text("A\xC3(")).what(),
               "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] [\"\\xC3\"]");
}

TEST(ValidateUTF8, AgreesWithPythonsDecoder) {
  // Every lead byte, followed by each second byte at the edges of the trail
  // ranges and by endings that complete, cut or break a sequence.
  const unsigned char seconds[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F,
                                   0xA0, 0xBF, 0xC0, 0xC3, 0xE0, 0xF4, 0xFF};
  // After E2 80, for example, the empty ending cuts the character short, "\x80" completes it, and
  // "\x80\xBF" completes it and leaves a stray trail byte.
  const char* const endings[] = {"", "\x80", "\x80\xBF", "\xBF(", "\xC0\x80"};
  std::vector<std::string> inputs;
  for (int lead = 0; lead < 256; ++lead) {
    for (unsigned char second : seconds) {
      for (const char* ending : endings) {
        // The braces build a string of exactly two bytes, so a 0x00 in either place is kept. In
        // all this makes 256 * 14 * 5 = 17920 inputs.
        inputs.push_back(std::string{static_cast<char>(lead), static_cast<char>(second)} + ending);
      }
    }
  }
  TempDirectory dir;
  {
    // The inner block closes the stream, so the inputs are flushed to disk before Python reads
    // them; binary mode keeps the bytes unchanged.
    std::ofstream out(dir.Path("inputs"), std::ios::binary);
    // Each input carries its length because it may itself contain spaces and line feeds; the
    // script reads by that count and then steps over the closing line feed.
    for (const std::string& input : inputs) out << input.size() << ' ' << input << '\n';
  }
  // For each input: "ok", or the bytes of the first ill-formed subsequence
  // as "start end".
  const std::string script =
      "import sys\n"
      "data = open(sys.argv[1], 'rb').read()\n"
      "out = []\n"
      "i = 0\n"
      "while i < len(data):\n"
      "    space = data.index(b' ', i)\n"
      "    n = int(data[i:space])\n"
      "    text = data[space + 1:space + 1 + n]\n"
      "    i = space + 2 + n\n"
      "    try:\n"
      "        text.decode('utf-8')\n"
      "        out.append('ok')\n"
      "    except UnicodeDecodeError as e:\n"
      "        out.append('%d %d' % (e.start, e.end))\n"
      "open(sys.argv[2], 'w').write('\\n'.join(out) + '\\n')\n";
  WriteText(dir.Path("check.py"), script);
  const std::string command =
      "python3 -I -S " + dir.Path("check.py") + " " + dir.Path("inputs") + " " + dir.Path("answers");
  // Everything after this rests on the answers file, so the test stops here if the command fails,
  // for instance because python3 cannot be run.
  ASSERT_EQ(std::system(command.c_str()), 0);

  std::ifstream answers(dir.Path("answers"));
  std::string line;
  std::size_t disagreements = 0;
  for (const std::string& input : inputs) {
    // Answers are matched to inputs by order alone, one line for each, so a file that runs short
    // ends the test.
    ASSERT_TRUE(std::getline(answers, line));
    CharacterSetResult result = ValidateUTF8(Text(input));
    std::string expected;
    if (line != "ok") {
      // stoul stops at the space, so "1 3" gives start 1 here and end 3 from the rest of the line.
      // The end is exclusive: two bytes from offset 1 are expected.
      std::size_t start = std::stoul(line);
      std::size_t end = std::stoul(line.substr(line.find(' ') + 1));
      expected = UnitsOf(input.substr(start, end - start));
    }
    // The result is compared by its listed bytes only; the offset Python reports serves just to
    // cut them out of the input.
    bool agrees = line == "ok" ? result.Succeeded() : !result.Succeeded() && result.Units() == expected;
    // The count rises for each disagreement, but only the first five are printed, so a broad
    // failure does not flood the log; the total is checked after the loop.
    if (!agrees && ++disagreements <= 5) {
      ADD_FAILURE() << "input " << UnitsOf(input) << ": Python " << line << ", got " << result.what();
    }
  }
  EXPECT_EQ(disagreements, 0u);
}

}  // namespace
