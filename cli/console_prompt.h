// Console prompts: a free-text line, and a choice among listed answers. All
// prompts write to standard error and read standard input.
#pragma once

#include <cstdint>
#include <vector>

#include "base/strings/copied_ustring.h"

// The choices of a prompt, in order: each is a list of aliases, the first of
// which is shown.
using PromptChoiceList = std::vector<std::vector<CopiedUString<UTF8>>>;

// ("Y", "yes"), ("N", "no"): index 0 is yes, 1 is no.
const PromptChoiceList& YesNoChoices();

// Writes the label; then, for a non-empty list, " [" and the shown aliases
// joined by "/" and "]", with " (default: " text ")" when there is a default;
// then ": ", and reads a line. With no choices the line is the answer and 0
// is returned. Otherwise an empty line takes the default, and the index of
// the first choice with an alias equal to the line, ignoring ASCII case, is
// returned with the line as the answer. A line that matches nothing shows
// the choices again (without the label) when retrying, else throws CLIError
// "Invalid prompt response." with exit code 6. The end of input reads as an
// empty line; with choices, a line end is then written to standard error,
// where the typed one would have ended the question's line.
int PromptChoice(const UTextRange<UTF8>& label, CopiedUString<UTF8>& answer,
                 const PromptChoiceList& choices, bool retry, const UTextRange<UTF8>& defaultText);

// PromptChoice with the first alias of the default choice as its default;
// returns the index chosen.
int PromptYesNo(const UTextRange<UTF8>& label, const PromptChoiceList& choices, bool retry,
                std::size_t defaultIndex);

// The label and ": ", then the line typed. The default is neither shown nor
// applied.
CopiedUString<UTF8> Prompt(const UTextRange<UTF8>& label, const UTextRange<UTF8>& defaultText);
