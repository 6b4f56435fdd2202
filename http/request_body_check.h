// The rule a request body keeps: exactly the announced number of bytes reach
// the connection, and only a method that carries a body gets one. Bytes
// beyond the size would be read by the server as the start of another
// request on the same connection; a shorter body would leave the server
// waiting; a body given to a method that sends none would be dropped while
// the request succeeds. Each is refused instead.
#pragma once

#include <cstdint>

#include "base/errors/exception_pl.h"
#include "url/http_method.h"

class InvalidRequestBody : public ExceptionPL {
 public:
  enum class Fault { kLonger, kShorter, kMethodSendsNone };
  // "The request's body is longer than the <n> bytes announced.",
  // "The request's body is shorter than the <n> bytes announced." or
  // "The request's method sends no body, but <n> bytes were announced."
  InvalidRequestBody(Fault fault, std::uint64_t announced);
  OXL_EXCEPTION_TYPE_NAME("InvalidRequestBody")
};

// Whether the method sends a body: POST and PUT.
bool MethodSendsBody(HTTPMethod method) noexcept;
