// RequirementFailure: the system's assertion. RaiseRequirementFailure logs a
// critical line (when that category is enabled) and throws RequirementFailure
// with "Requirement failure at {f}: {n} ({s})": f the source file's name
// without its directories, n the line number grouped as the user's locale
// groups digits, s the text of the requirement.
#pragma once

#include "base/errors/exception_pl.h"
#include "base/strings/copied_ustring.h"

class RequirementFailure : public ExceptionPL {
 public:
  using ExceptionPL::ExceptionPL;
  OXL_EXCEPTION_TYPE_NAME("RequirementFailure")
};

// Logs the failure (LogRequirementFailure) and throws RequirementFailure; a
// failure while composing the message is thrown instead. file and text are
// NUL-terminated ANSI texts (a null pointer reads as empty).
[[noreturn]] void RaiseRequirementFailure(const char* file, int line, const char* text);

// When the log category "critical" is enabled, logs "REQUIREMENT FAILURE:
// {text} ({file name}:{line})" with the texts as they are and the line in
// plain decimal digits of an unsigned number.
void LogRequirementFailure(const char* file, int line, const char* text);

// The part of the NUL-terminated path after its last "/" or "\"; the whole
// path when it has neither (empty for a null pointer).
const char* PathFileName(const char* path) noexcept;

// The line number with the user locale's digit grouping and no decimals
// (a line number is never negative; one that is reads as unsigned 32 bits).
CopiedUString<UTF8> RequirementLineText(int line);
