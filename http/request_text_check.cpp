#include "http/request_text_check.h"

#include <algorithm>
#include <string>

InvalidRequestText::InvalidRequestText(const char* what)
    : ExceptionPL(UTextRange<UTF8>(
          (std::string("The request's ") + what + " holds a NUL character.").c_str())) {}

void CheckRequestText(const char* what, const UTextRange<UTF8>& text) {
  if (std::find(text.begin(), text.end(), '\0') != text.end()) throw InvalidRequestText(what);
}
