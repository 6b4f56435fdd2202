/*
 * Builds a one-line report from the refusal's path, reason and optional remedy, each escaped
 * before it is joined, and falls back to a fixed text when that throws.
 */
#include "cli/refused_place.h"

#include <string>

#include "cli/console_output.h"
#include "base/files/file_io_error.h"
#include "base/strings/control_character_escape.h"

namespace {

std::string Line(const UTextRange<UTF8>& text) {
  const CopiedUString<UTF8> escaped = EscapeControlCharactersInLine(text);
  return std::string(escaped.begin(), escaped.end());
}

}  // namespace

std::int32_t ReportRefusedPlace(const UnsafeFileError& refusal) noexcept {
  try {
    std::string line = "Refused \"" + Line(refusal.Path()) + "\": " + Line(refusal.Reason()) + ".";
    if (!refusal.Remedy().IsEmpty()) line += " To go on, " + Line(refusal.Remedy()) + ".";
    WriteErrorLine(UTextRange<UTF8>(std::string_view(line)));
  } catch (...) {
    // An exception leaving a noexcept function ends the process, so a failed allocation above is
    // answered with this literal.
    WriteErrorLine(UTextRange<UTF8>("Refused a place of the program's"));
  }
  return -1;
}
