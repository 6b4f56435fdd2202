// CurrentExceptionText: the UTF-8 text for the user of the exception being
// handled. Call it only inside a handler; the exception stays as it was.
//
// A DebuggableException gives its Message, a std::exception the bytes of its
// what() unchanged, anything else "No diagnostic message available".
#pragma once

#include "base/strings/copied_ustring.h"

CopiedUString<UTF8> CurrentExceptionText();
