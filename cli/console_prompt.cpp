/*
 * Asks questions on standard error and matches the typed line against lists of aliases.
 * PromptChoice does the work: it writes the label once, then shows the choices and reads a line
 * until one matches or retrying is off. PromptYesNo and Prompt only prepare its arguments.
 */
#include "cli/console_prompt.h"

#include "cli/cli_error.h"
#include "cli/console_input.h"
#include "cli/console_output.h"
#include "base/strings/ascii.h"

namespace {

// " [Y/N] (default: N)" for a non-empty list.
void WriteChoices(const PromptChoiceList& choices, const UTextRange<UTF8>& defaultText) {
  if (choices.empty()) return;
  WriteError(UTextRange<UTF8>(" ["));
  bool first = true;
  for (const auto& aliases : choices) {
    // A choice without aliases is not shown but keeps its place, so the indexes of later choices
    // do not shift.
    if (aliases.empty()) continue;
    if (!first) WriteError(UTextRange<UTF8>("/"));
    WriteError(aliases.front());
    first = false;
  }
  WriteError(UTextRange<UTF8>("]"));
  if (!defaultText.IsEmpty()) {
    WriteError(UTextRange<UTF8>(" (default: "));
    WriteError(defaultText);
    WriteError(UTextRange<UTF8>(")"));
  }
}

// The index of the first choice with an alias equal to the line, or -1.
int FindChoice(const PromptChoiceList& choices, const UTextRange<UTF8>& line) {
  // With YesNoChoices, "YES" gives 0 and "n" gives 1. An alias that occurs in two choices selects
  // the earlier one.
  for (std::size_t i = 0; i != choices.size(); ++i) {
    for (const auto& alias : choices[i]) {
      if (Ascii::CompareIgnoringCase(alias, line) == 0) return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace

const PromptChoiceList& YesNoChoices() {
  static const PromptChoiceList choices = {
      {CopiedUString<UTF8>("Y"), CopiedUString<UTF8>("yes")},
      {CopiedUString<UTF8>("N"), CopiedUString<UTF8>("no")},
  };
  return choices;
}

int PromptChoice(const UTextRange<UTF8>& label, CopiedUString<UTF8>& answer,
                 const PromptChoiceList& choices, bool retry, const UTextRange<UTF8>& defaultText) {
  WriteError(label);
  for (;;) {
    WriteChoices(choices, defaultText);
    WriteError(UTextRange<UTF8>(": "));
    bool ended = false;
    CopiedUString<UTF8> line = ReadConsoleLine(ended);
    if (choices.empty()) {
      answer = std::move(line);
      return 0;
    }
    // No line end was typed to end the question's line: end it here, so
    // that what follows (a refusal) stands on its own line.
    if (ended) WriteErrorLine(UTextRange<UTF8>());
    // The default is matched like a typed line, so it must itself be an alias of some choice to be
    // accepted.
    if (line.IsEmpty() && !defaultText.IsEmpty()) line = defaultText;
    const int found = FindChoice(choices, line);
    if (found >= 0) {
      // The answer keeps the user's spelling: typing "YES" returns 0 with "YES", not "Y".
      answer = std::move(line);
      return found;
    }
    if (!retry) ThrowCLIError(UTextRange<UTF8>("Invalid prompt response."), 6);
  }
}

int PromptYesNo(const UTextRange<UTF8>& label, const PromptChoiceList& choices, bool retry,
                std::size_t defaultIndex) {
  UTextRange<UTF8> defaultText;
  // An index past the end, or a choice without aliases, means no default: none is shown, and an
  // empty line is matched as it stands.
  if (defaultIndex < choices.size() && !choices[defaultIndex].empty()) {
    defaultText = choices[defaultIndex].front();
  }
  CopiedUString<UTF8> answer;
  return PromptChoice(label, answer, choices, retry, defaultText);
}

CopiedUString<UTF8> Prompt(const UTextRange<UTF8>& label, const UTextRange<UTF8>& defaultText) {
  CopiedUString<UTF8> answer;
  PromptChoice(label, answer, PromptChoiceList(), false, defaultText);
  return answer;
}
