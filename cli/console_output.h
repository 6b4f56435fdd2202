// All text the program writes: results on standard output; prompts,
// warnings and errors on standard error. The program's own texts, with the
// names and server texts they quote, are written in the console's character
// set (console_charset.h: the locale's), with LF line ends, whatever the
// stream is (terminal, pipe or file); a response body is written as the
// server's bytes.
#pragma once

#include "base/strings/utext_range.h"

// Writes the text's bytes, unconverted, to standard error (toError) or
// standard output, then a line end when asked for. Standard output gets the
// bytes unchanged, NUL bytes and ill-formed UTF-8 included, since a response
// body belongs to the user as the server sent it; standard error gets the
// text up to its first NUL (a Windows::Error text ends in one) and
// ill-formed UTF-8 unchanged.
// True when every byte was written; false, with the thread's last error
// set, when the stream is closed or a write failed or stopped short (a full
// disk, a pipe whose reader has gone), after which nothing more is written.
bool WriteConsoleText(const UTextRange<UTF8>& text, bool lineEnd, bool toError) noexcept;

// The forms below but WriteOutput write the text in the console's character
// set (TerminalTextCodec::Encode: in a set other than UTF-8, what the set
// lacks and what a terminal could take for a control is escaped), up to its
// first NUL on standard error.

// Standard error, no line end: prompt labels and the first half of messages.
// A failure cannot be reported anywhere and is ignored.
void WriteError(const UTextRange<UTF8>& text) noexcept;
// Standard error with a line end: error messages and warnings; failures
// ignored as for WriteError.
void WriteErrorLine(const UTextRange<UTF8>& text) noexcept;

// Standard output with a line end: results and echoed values.
// Output that was lost must not pass for success: a failed write throws
// CLIError "Failed to write to standard output: " and the system's text for
// the failure, with exit code 7, as a failed output file does. A standard
// output that was closed when the program started has no handle (its
// descriptor holds /dev/null): writing to it fails with "The handle is
// invalid."
void WriteOutputLine(const UTextRange<UTF8>& text);
// Standard output without a line end, the bytes unchanged in every locale:
// the pieces of a response body as they arrive, which belong to the user as
// the server sent them. A failure thrown as by WriteOutputLine.
void WriteOutput(const UTextRange<UTF8>& text);
