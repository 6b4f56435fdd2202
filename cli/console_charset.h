// The character set the program writes its texts in and reads the user's
// in: the one of the locale it runs under, as a console's code page.
#pragma once

#include <memory>
#include <string>

#include "base/charsets/terminal_text_codec.h"

// Takes the locale's character set (LC_ALL, LC_CTYPE, LANG) for the rest of
// the run; the program calls it first, before it writes or reads anything.
// The C locale's US-ASCII says nothing about the terminal and counts as
// UTF-8, as does a locale that is not installed (which leaves a program in
// "C"); a set ICU does not know is taken as US-ASCII, so that every
// character outside it is written escaped and only ASCII is read.
void UseLocaleConsoleCharset();

// Takes the named set instead ("UTF-8" goes back to the start's).
void UseConsoleCharset(const std::string& name);

// The set in use: UTF-8 until one of the above chose another.
std::shared_ptr<const TerminalTextCodec> ConsoleCharset();
