/*
 * Drives the console prompts with scripted standard input and checks the returned answer together
 * with the exact text on standard error. Descriptor 0 is redirected to the typed text and
 * descriptor 2 to a capture before a prompt runs. The cases cover yes/no and choice answers, free
 * text lines and lines decoded from the console's character set; input that cannot be accepted
 * surfaces as an exception.
 */
#include "cli/console_prompt.h"

#include <string>

#include <gtest/gtest.h>

#include "cli/cli_error.h"
#include "cli/hidden_prompt.h"
#include "tests/cli/cli_test_support.h"

namespace {

constexpr const char* kQuestion = "Trust it?";
constexpr const char* kChoices = " [Y/N] (default: N): ";

class ConsolePromptTest : public CLITest {};

TEST_F(ConsolePromptTest, YesNoAnswers) {
  struct Case {
    std::string typed;
    int chosen;
    int asked;  // how many times the choices were shown
    bool ended = false;  // the input ended with no line end: the prompt ends its line
  };
  // Answers match without regard to case, but blanks are not trimmed: in the last row "maybe" and
  // " y" are both turned down and "yeS" gives 0 on the third try. An empty line picks the default,
  // index 1.
  const Case cases[] = {
      {"y\n", 0, 1},          {"Y\n", 0, 1},  {"yes\n", 0, 1}, {"YES\r\n", 0, 1},
      {"Yes", 0, 1, true},    {"n\n", 1, 1},  {"no\n", 1, 1},  {"\n", 1, 1},
      {"", 1, 1, true},  // the end of input takes the default
      {"maybe\n y\nyeS\n", 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    RedirectedStream input(Directory(), 0, c.typed);
    RedirectedStream error(Directory(), 2);
    EXPECT_EQ(PromptYesNo(UTextRange<UTF8>(kQuestion), YesNoChoices(), true, 1), c.chosen);
    std::string expected = kQuestion;
    // The question is written once and only the choices repeat, so three tries give one question
    // followed by three choice strings.
    for (int i = 0; i != c.asked; ++i) expected += kChoices;
    if (c.ended) expected += "\n";
    EXPECT_EQ(error.Text(), expected);
  }
}

TEST_F(ConsolePromptTest, ChoiceAnswerDefaultAndRefusal) {
  {
    RedirectedStream input(Directory(), 0, "\n");
    RedirectedStream error(Directory(), 2);
    CopiedUString<UTF8> answer;
    // The empty line yields the default twice over: "Y" is stored in the answer and its index 0 is
    // returned.
    EXPECT_EQ(PromptChoice(UTextRange<UTF8>("Q"), answer, YesNoChoices(), false, UTextRange<UTF8>("Y")), 0);
    EXPECT_EQ(Str(answer), "Y");
    EXPECT_EQ(error.Text(), "Q [Y/N] (default: Y): ");
  }
  {
    RedirectedStream input(Directory(), 0, "maybe\n");
    RedirectedStream error(Directory(), 2);
    CopiedUString<UTF8> answer;
    try {
      // Here an unknown answer throws at once instead of asking again, and the empty default drops
      // the "(default: ...)" part from the prompt.
      PromptChoice(UTextRange<UTF8>("Q"), answer, YesNoChoices(), false, UTextRange<UTF8>());
      ADD_FAILURE() << "no exception";
    } catch (const CLIError& refusal) {
      EXPECT_EQ(Str(refusal.Message()), "Invalid prompt response.");
      EXPECT_EQ(refusal.ExitCode(), 6);
    }
    EXPECT_EQ(error.Text(), "Q [Y/N]: ");
  }
  // The end of input with no default: the refusal that follows starts on a
  // line of its own.
  for (const char* typed : {"", "maybe"}) {
    SCOPED_TRACE(typed);
    RedirectedStream input(Directory(), 0, typed);
    RedirectedStream error(Directory(), 2);
    CopiedUString<UTF8> answer;
    EXPECT_THROW(PromptChoice(UTextRange<UTF8>("Q"), answer, YesNoChoices(), false, UTextRange<UTF8>()),
                 CLIError);
    EXPECT_EQ(error.Text(), "Q [Y/N]: \n");
  }
}

TEST_F(ConsolePromptTest, FreeTextLines) {
  RedirectedStream input(Directory(), 0, "first line\r\n\nlast without end");
  RedirectedStream error(Directory(), 2);
  // The four prompts share one input, so their order matters. Each takes one line without its
  // "\r\n" or "\n", and the fourth finds the input used up and gets an empty string, not an
  // exception.
  EXPECT_EQ(Str(Prompt(UTextRange<UTF8>("Server  "), UTextRange<UTF8>("ignored"))), "first line");
  EXPECT_EQ(Str(Prompt(UTextRange<UTF8>("Input"), UTextRange<UTF8>())), "");
  EXPECT_EQ(Str(Prompt(UTextRange<UTF8>("Input"), UTextRange<UTF8>())), "last without end");
  EXPECT_EQ(Str(Prompt(UTextRange<UTF8>("Input"), UTextRange<UTF8>())), "");
  EXPECT_EQ(error.Text(), "Server  : Input: Input: Input: ");
}

TEST_F(ConsolePromptTest, LinesAreReadInTheConsoleCharset) {
  struct Case {
    const char* charset;
    std::string typed;
    std::string line;     // when it reads
    std::string failure;  // the CLIError's message otherwise
  };
  // A row fills either line or failure. In EUC-JP the bytes C6 FC are one character, returned as
  // the UTF-8 bytes E6 97 A5; a final E9 starts a sequence that the line never completes, so both
  // failing rows throw.
  const Case cases[] = {
      {"ISO-8859-1", "caf\xE9\r\n", "caf\xC3\xA9", ""},
      {"EUC-JP", "\xC6\xFC\n", "\xE6\x97\xA5", ""},
      {"GB18030", "\x94\x39\xFC\x36\n", "\xF0\x9F\x98\x80", ""},
      {"UTF-8", "caf\xC3\xA9\n", "caf\xC3\xA9", ""},
      {"UTF-8", "caf\xE9\n", "",
       "The line read is not text in the locale's character set (UTF-8)."},
      {"EUC-JP", "caf\xE9\n", "",
       "The line read is not text in the locale's character set (EUC-JP)."},
  };
  for (const Case& c : cases) {
    const ScopedConsoleCharset charset(c.charset);
    RedirectedStream input(Directory(), 0, c.typed);
    RedirectedStream error(Directory(), 2);
    try {
      EXPECT_EQ(Str(PromptHidden(UTextRange<UTF8>("Password"))), c.line) << c.charset;
      // Reached only when nothing was thrown, so a row that expects a failure is caught here if
      // its line was read after all.
      EXPECT_TRUE(c.failure.empty()) << c.charset;
    } catch (const CLIError& failure) {
      EXPECT_EQ(Str(failure.Message()), c.failure) << c.charset;
      EXPECT_EQ(failure.ExitCode(), -1);
    }
    EXPECT_EQ(error.Text(), "Password: \n");
  }
}

TEST_F(ConsolePromptTest, InvalidInputFails) {
  RedirectedStream input(Directory(), 0, "caf\xE9\n");
  RedirectedStream error(Directory(), 2);
  EXPECT_THROW(Prompt(UTextRange<UTF8>("Input"), UTextRange<UTF8>()), DebuggableException);
  // The hidden prompt ends its line also when reading fails.
  RedirectedStream again(Directory(), 0, "\xFF\n");
  EXPECT_THROW(PromptHidden(UTextRange<UTF8>("Password")), DebuggableException);
  // There is one line end for two failures: Prompt leaves its line open when it throws,
  // PromptHidden closes its own.
  EXPECT_EQ(error.Text(), "Input: Password: \n");
}

}  // namespace
