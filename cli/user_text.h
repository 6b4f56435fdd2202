// What the user gives the program (arguments, environment variables, lines
// typed), taken in as the program's UTF-8 text, or refused naming where it
// came from.
#pragma once

#include <string>

#include "base/strings/copied_ustring.h"

// Text the user gives as text (a name, a password, a parameter), whose
// bytes are in the console's character set, as UTF-8. Bytes that are not
// text in that set are refused: CLIError "<what> is not text in the
// locale's character set (<set>).", exit code -1 ("The value of --user").
CopiedUString<UTF8> UserText(const UTextRange<UTF8>& bytes, const std::string& what);

// A path the user gives, taken as its bytes: the system's paths are bytes,
// and a path can be carried exactly only when they are UTF-8, whatever the
// locale. Other bytes are refused: CLIError "<what> is not UTF-8: it cannot
// be used.", exit code -1 ("The path in --outFile").
CopiedUString<UTF8> UserPath(const UTextRange<UTF8>& bytes, const std::string& what);
