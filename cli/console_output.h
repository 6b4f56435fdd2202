// All text the program writes: results on standard output; prompts,
// warnings and errors on standard error. Text is written as UTF-8 with LF
// line ends, whatever the stream is (terminal, pipe or file).
#pragma once

#include "base/strings/utext_range.h"

// Writes the text to standard error (toError) or standard output, then a
// line end when asked for. Standard output gets the bytes unchanged, NUL
// bytes and ill-formed UTF-8 included, since a response body belongs to the
// user as the server sent it; standard error gets the text up to its first
// NUL (a Windows::Error text ends in one) and ill-formed UTF-8 unchanged.
// A stream that cannot be written (closed, a pipe without a reader) is not
// reported.
void WriteConsoleText(const UTextRange<UTF8>& text, bool lineEnd, bool toError) noexcept;

// Standard error, no line end: prompt labels and the first half of messages.
void WriteError(const UTextRange<UTF8>& text) noexcept;
// Standard error with a line end: error messages and warnings.
void WriteErrorLine(const UTextRange<UTF8>& text) noexcept;
// Standard output with a line end: response bodies, results, echoed values.
void WriteOutputLine(const UTextRange<UTF8>& text) noexcept;
