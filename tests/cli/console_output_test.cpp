/*
 * Checks which standard stream each console write reaches and which bytes arrive there.
 * Descriptors 1 and 2 are redirected while the calls run, and the captured text is compared
 * afterwards. Lines of program text are expected in the console's character set, while a body sent
 * through WriteOutput is expected byte for byte.
 */
#include "cli/console_output.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/cli/cli_test_support.h"

namespace {

class ConsoleOutputTest : public CLITest {};

TEST_F(ConsoleOutputTest, EachFormGoesToItsStream) {
  RedirectedStream output(Directory(), 1);
  RedirectedStream error(Directory(), 2);
  WriteError(UTextRange<UTF8>("An unexpected error occurred : "));
  WriteErrorLine(UTextRange<UTF8>("caf\xC3\xA9"));
  WriteOutputLine(UTextRange<UTF8>("body"));
  WriteOutputLine(UTextRange<UTF8>());
  EXPECT_EQ(output.Text(), "body\n\n");
  EXPECT_EQ(error.Text(), "An unexpected error occurred : caf\xC3\xA9\n");
}

TEST_F(ConsoleOutputTest, OutputKeepsEveryByteAndErrorStopsAtNul) {
  // The explicit length of 10 keeps the embedded NUL, which a plain C string would end at. The
  // bytes also hold invalid UTF-8, among it an encoded surrogate.
  const std::string bytes("a\0b\xFF\xC3(\xED\xA0\x80z", 10);
  RedirectedStream output(Directory(), 1);
  RedirectedStream error(Directory(), 2);
  WriteOutputLine(UTextRange<UTF8>(std::string_view(bytes)));
  WriteErrorLine(UTextRange<UTF8>(std::string_view(bytes)));
  WriteErrorLine(UTextRange<UTF8>(std::string_view("\xFF\xC3(", 3)));
  EXPECT_EQ(output.Text(), bytes + "\n");
  EXPECT_EQ(error.Text(), "a\n\xFF\xC3(\n");
}

TEST_F(ConsoleOutputTest, ProgramTextInTheConsoleCharsetAndBodiesAsSent) {
  struct Case {
    const char* charset;
    std::string error;   // what WriteErrorLine and WriteOutputLine write
  };
  // A name a server chose, with a CSI in Latin-1's reading of
  // its UTF-8, a C1 CSI, a character few sets have and a stray byte.
  const std::string text = "M\xC3\xBCller \xC3\x9B\xC2\x9B\xE6\x97\xA5\xFF";
  const Case cases[] = {
      {"UTF-8", text},
      {"ISO-8859-1", "M\xFCller \xDB\\u009b\\u65e5\\xff"},
      {"EUC-JP", "M\x8F\xAB\xE4ller \x8F\xAA\xE5\\u009b\xC6\xFC\\xff"},
      {"GB18030", "M\xA8\xB9ller \x81\x30\x89\x34\\u009b\xC8\xD5\\xff"},
  };
  const std::string body("\xC3\xBC\x9B\0\xFF", 5);
  for (const Case& c : cases) {
    const ScopedConsoleCharset charset(c.charset);
    RedirectedStream output(Directory(), 1);
    RedirectedStream error(Directory(), 2);
    WriteError(UTextRange<UTF8>(std::string_view(text)));
    WriteErrorLine(UTextRange<UTF8>(std::string_view(text)));
    WriteOutputLine(UTextRange<UTF8>(std::string_view(text)));
    WriteOutput(UTextRange<UTF8>(std::string_view(body)));
    // The text appears twice, from WriteError and then WriteErrorLine, with a single line end.
    EXPECT_EQ(error.Text(), c.error + c.error + "\n") << c.charset;
    EXPECT_EQ(output.Text(), c.error + "\n" + body) << c.charset;
  }
}

}  // namespace
