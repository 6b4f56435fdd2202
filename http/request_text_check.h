// The check of the texts a request hands to libcurl as C strings (its URL,
// the user name and password, the proxy and the hosts it exempts, the user
// agent, the CA file, the range): libcurl reads each up to its first NUL, so
// a text holding one would be cut short and libcurl would use another text
// than the one given (another resource, another user). Such a request is
// refused before libcurl sees any of it. Header lines have their own check
// (request_header_check.h).
#pragma once

#include "base/errors/exception_pl.h"
#include "base/strings/utext_range.h"

class InvalidRequestText : public ExceptionPL {
 public:
  // "The request's <what> holds a NUL character."
  explicit InvalidRequestText(const char* what);
  OXL_EXCEPTION_TYPE_NAME("InvalidRequestText")
};

// Throws InvalidRequestText naming the text when it holds a NUL byte.
void CheckRequestText(const char* what, const UTextRange<UTF8>& text);
