// The check every request header passes before it is sent: a CR or LF in
// its name or value would end the header line early and start another (or
// the body), and a NUL would cut it short, so such a header is refused.
#pragma once

#include <string_view>

#include "base/errors/exception_pl.h"

class InvalidRequestHeader : public ExceptionPL {
 public:
  InvalidRequestHeader();
  OXL_EXCEPTION_TYPE_NAME("InvalidRequestHeader")
};

// Throws InvalidRequestHeader when the name or the value holds a CR, LF or
// NUL byte.
void CheckRequestHeader(std::string_view name, std::string_view value);
