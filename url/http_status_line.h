// Reading the status line of an HTTP response (RFC 7230, 3.1.2):
//   status-line = HTTP-version SP status-code SP reason-phrase CRLF
// The version is not checked beyond its "HTTP/" prefix, compared without
// regard to ASCII case; SP may be any run of blanks.
#pragma once

#include <cstdint>

#include "base/strings/debuggable_exception.h"
#include "base/strings/utext_range.h"

// The line does not start with "HTTP/".
class NoHTTPStatusCode : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("NoHTTPStatusCode")
};

// The run of digits behind the version and its blanks. Throws
// NoHTTPStatusCode for a line that does not start with "HTTP/", NotANumeral
// when there are no digits, NumeralTooLarge above 32 bits.
std::uint32_t HTTPStatusCode(const UTextRange<UTF8>& line);

// The text behind the status code and its blanks, up to the first CR or LF
// or the end. Empty (at the line's start) for a line that does not start
// with "HTTP/"; empty at the end when the line ends before a reason.
UTextRange<UTF8> HTTPReasonPhrase(const UTextRange<UTF8>& line);
