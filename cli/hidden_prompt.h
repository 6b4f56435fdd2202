// Prompting for a value that must not be shown, such as a password.
#pragma once

#include "base/strings/copied_ustring.h"

// Sets or clears the echo of what is typed on standard input; nothing
// happens when standard input is not a terminal.
void SetConsoleEcho(bool echo) noexcept;

// Prompt(label) with echo off, then an empty line on standard error for the
// line end the user typed and did not see; echo is on again on every way
// out, an exception included. (A Ctrl+C or termination while it waits ends
// the process; the console layer puts the terminal back then.) Stopped by
// job control while it waits (Ctrl+Z), it leaves the terminal to the shell
// as it found it, and turns echo off again when it runs on in the foreground.
CopiedUString<UTF8> PromptHidden(const UTextRange<UTF8>& label);
