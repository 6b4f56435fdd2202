/*
 * Stops a text with an embedded NUL by throwing an exception that names the text, not its content.
 */
#include "http/request_text_check.h"

#include <string>

InvalidRequestText::InvalidRequestText(const char* what)
    : ExceptionPL(UTextRange<UTF8>(
          (std::string("The request's ") + what + " holds a NUL character.").c_str())) {}

void CheckRequestText(const char* what, const UTextRange<UTF8>& text) {
  if (text.Contains('\0')) throw InvalidRequestText(what);
}
