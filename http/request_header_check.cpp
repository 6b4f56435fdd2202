/*
 * Refuses a header whose name or value holds a byte that would break its line.
 */
#include "http/request_header_check.h"

namespace {

bool HoldsLineBreakOrNul(std::string_view text) {
  // The explicit length 3 keeps the NUL in the searched set.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

InvalidRequestHeader::InvalidRequestHeader()
    : ExceptionPL("A request header name or value holds a CR, LF or NUL character.") {}

void CheckRequestHeader(std::string_view name, std::string_view value) {
  if (HoldsLineBreakOrNul(name) || HoldsLineBreakOrNul(value)) throw InvalidRequestHeader();
}
