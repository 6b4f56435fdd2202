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
  const std::string bytes("a\0b\xFF\xC3(\xED\xA0\x80z", 10);
  RedirectedStream output(Directory(), 1);
  RedirectedStream error(Directory(), 2);
  WriteOutputLine(UTextRange<UTF8>(std::string_view(bytes)));
  WriteErrorLine(UTextRange<UTF8>(std::string_view(bytes)));
  WriteErrorLine(UTextRange<UTF8>(std::string_view("\xFF\xC3(", 3)));
  EXPECT_EQ(output.Text(), bytes + "\n");
  EXPECT_EQ(error.Text(), "a\n\xFF\xC3(\n");
}

}  // namespace
