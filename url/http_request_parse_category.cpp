/*
 * Connects the parser's result enum to Boost.System. make_error_code pairs the enum's number with
 * the single category object, and message() turns that number back into text.
 */
#include "url/http_request_parse_category.h"

namespace zx {

// Boost compares categories without an id by address, so every code must refer to this one object.
const HttpRequestParseCategory& HttpRequestParseCategory::Instance() noexcept {
  static const HttpRequestParseCategory category;
  return category;
}

const char* HttpRequestParseCategory::name() const noexcept { return "zx::HttpRequestParse"; }

std::string HttpRequestParseCategory::message(int code) const {
  switch (static_cast<HttpRequestParseError>(code)) {
    case HttpRequestParseError::ok:
      return "ok";
    case HttpRequestParseError::incomplete:
      return "incomplete";
    case HttpRequestParseError::unsupported:
      return "unsupported";
    case HttpRequestParseError::syntax:
      return "syntax";
    case HttpRequestParseError::header_limit_reached:
      return "header limit reached";
  }
  // An error_code can carry any int: 7 gives "Unknown error 7".
  return "Unknown error " + std::to_string(code);
}

boost::system::error_code make_error_code(HttpRequestParseError error) noexcept {
  return boost::system::error_code(static_cast<int>(error), HttpRequestParseCategory::Instance());
}

}  // namespace zx
