#include "cli/unexpected_error.h"

#include "cli/console_output.h"
#include "base/errors/current_exception_text.h"

std::int32_t ReportUnexpectedError() noexcept {
  WriteError(UTextRange<UTF8>("An unexpected error occurred : "));
  try {
    WriteErrorLine(CurrentExceptionText());
  } catch (...) {
    WriteErrorLine(UTextRange<UTF8>());  // no text could be made: the line still ends
  }
  return -1;
}
