// Text that came from the network, made safe to show on a terminal.
#pragma once

#include "base/strings/copied_ustring.h"

// Both forms make every control character visible, so that text a server
// sent cannot move the cursor, repaint or retitle the terminal, hide or
// overwrite what the program itself shows, or end a message early:
// - a byte 0x00-0x1F and DEL (0x7F) becomes "\x" and two lower-case
//   hexadecimal digits (ESC is "\x1b", CR "\x0d", NUL "\x00");
// - a C1 control, U+0080-U+009F in well-formed UTF-8, becomes "\u0080" to
//   "\u009f";
// - a byte 0x80-0x9F that is not part of well-formed UTF-8 becomes "\x80"
//   to "\x9f", since an 8-bit terminal reads it as a C1 control.
// A backslash is not escaped: the result is for reading, not for decoding,
// and escaping it again changes nothing.

// For a field that is one line by nature (a name, an organization, a
// principal, a host): TAB, LF and CR are escaped too ("\x09", "\x0a",
// "\x0d"), so the field cannot break the line it is shown in or add lines
// of its own to what surrounds it; so are the bidirectional format controls
// (U+061C, U+200E-U+200F, U+202A-U+202E, U+2066-U+2069, as "\u202e"), which
// would show the rest of the line in another order, and every byte that is
// not part of well-formed UTF-8 ("\xff"), which a terminal may take for
// part of a character of its own. Every other byte is copied.
CopiedUString<UTF8> EscapeControlCharactersInLine(const UTextRange<UTF8>& text);

// For a text of many lines (a server's error message, a failure's text):
// TAB and LF are kept, and CR immediately followed by LF is a line end and
// is shown as LF alone. A CR followed by anything else would return the
// cursor over the line: it is escaped ("\x0d"). Every other byte, ill-formed
// UTF-8 included, is copied.
CopiedUString<UTF8> EscapeControlCharactersInText(const UTextRange<UTF8>& text);
