/*
 * Words the exception for a body that breaks its announced size, and decides which methods may
 * carry a body. The fault picks the sentence and the announced count is written into it.
 */
#include "http/request_body_check.h"

#include <string>

namespace {

std::string BodyMessage(InvalidRequestBody::Fault fault, std::uint64_t announced) {
  const std::string bytes = std::to_string(announced);
  switch (fault) {
    case InvalidRequestBody::Fault::kLonger:
      return "The request's body is longer than the " + bytes + " bytes announced.";
    case InvalidRequestBody::Fault::kShorter:
      return "The request's body is shorter than the " + bytes + " bytes announced.";
    // Leaves the switch for the return below it, which also serves a value outside the
    // enumeration, so the function returns text on every path.
    case InvalidRequestBody::Fault::kMethodSendsNone:
      break;
  }
  return "The request's method sends no body, but " + bytes + " bytes were announced.";
}

}  // namespace

InvalidRequestBody::InvalidRequestBody(Fault fault, std::uint64_t announced)
    : ExceptionPL(UTextRange<UTF8>(std::string_view(BodyMessage(fault, announced)))) {}

bool MethodSendsBody(HTTPMethod method) noexcept {
  return method == HTTPMethod::POST || method == HTTPMethod::PUT;
}
