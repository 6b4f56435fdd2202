// Reading what the user types on standard input.
#pragma once

#include "base/strings/copied_ustring.h"

// One line of standard input, up to a line feed, without the line feed and
// without a carriage return before it (as a Windows text-mode read drops
// it); the bytes before the end of input when no line feed comes, so at the
// end of input the line is empty. The bytes are read in the console's
// character set (console_charset.h) and given as UTF-8; bytes that are not
// text in it are refused with CLIError "The line read is not text in the
// locale's character set (<set>).", exit code -1. Windows::Error when
// standard input cannot be read.
CopiedUString<UTF8> ReadConsoleLine();
// The same; `ended` tells whether the end of input came before a line feed.
CopiedUString<UTF8> ReadConsoleLine(bool& ended);
