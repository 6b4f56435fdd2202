#include "cli/unexpected_error.h"

#include <algorithm>

#include "cli/console_output.h"
#include "base/errors/current_exception_text.h"
#include "base/strings/control_character_escape.h"

std::int32_t ReportUnexpectedError() noexcept {
  WriteError(UTextRange<UTF8>("An unexpected error occurred : "));
  try {
    // The text may carry what a server sent: its controls are shown, not
    // obeyed. It ends at its first NUL, as a Windows error's text does.
    const CopiedUString<UTF8> text = CurrentExceptionText();
    const char* end = std::find(text.begin(), text.end(), '\0');
    WriteErrorLine(EscapeControlCharactersInText(UTextRange<UTF8>(text.begin(), end)).Text());
  } catch (...) {
    WriteErrorLine(UTextRange<UTF8>());  // no text could be made: the line still ends
  }
  return -1;
}
