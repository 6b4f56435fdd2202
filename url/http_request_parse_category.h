// The error codes of the HTTP/1.1 header parser and their Boost.System
// category, "zx::HttpRequestParse".
#pragma once

#include <boost/system/error_code.hpp>
#include <string>

namespace zx {

enum class HttpRequestParseError : int {
  ok = 0,
  incomplete = 1,  // the input ends before the element does
  unsupported = 2,
  syntax = 3,  // the input is not the element
  header_limit_reached = 4,
};

class HttpRequestParseCategory : public boost::system::error_category {
 public:
  // The process-wide category.
  static const HttpRequestParseCategory& Instance() noexcept;

  // "zx::HttpRequestParse".
  const char* name() const noexcept override;
  // "ok", "incomplete", "unsupported", "syntax", "header limit reached", and
  // "Unknown error <code>" for any other code.
  std::string message(int code) const override;
};

boost::system::error_code make_error_code(HttpRequestParseError error) noexcept;

}  // namespace zx

namespace boost::system {
template <>
struct is_error_code_enum<zx::HttpRequestParseError> : std::true_type {};
}  // namespace boost::system
