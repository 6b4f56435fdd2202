// Reading the environment variables the program takes from its user.
#pragma once

#include "base/strings/copied_ustring.h"

// True when the text variable (OXL_SERVER, OXL_USER, OXL_PASSWORD,
// OXL_TOKEN) is set: its value, possibly empty, read in the console's
// character set (UserText), then replaces `value`. False, with `value`
// unchanged, when it is not set. A value that is set but cannot be read is
// never taken for an absent one: CLIError naming the variable (user_text.h).
bool GetEnvironmentValue(const UTextRange<UTF8>& name, CopiedUString<UTF8>& value);

// The same for a variable that names a path (OXL_DATADIR): its bytes, which
// must be UTF-8 (UserPath), else CLIError naming the variable.
bool GetEnvironmentPath(const UTextRange<UTF8>& name, CopiedUString<UTF8>& value);

// Refuses, before anything is read or written, a path that the libraries
// below take from the environment (HOME, XDG_DATA_HOME, XDG_CONFIG_HOME,
// OXL_WIN32_ROOT) when its bytes are not UTF-8: CLIError naming the first
// such variable, exit code -1. Such a path cannot be carried as text, and
// the places below it would otherwise be read through its bytes and written
// through another form of it, or the run would fail with a converter's
// message that names nothing.
void RequireUTF8PathEnvironment();
