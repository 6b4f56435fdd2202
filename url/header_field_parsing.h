// Parsing one HTTP/1.1 header field (RFC 7230, 3.2):
//   header-field = field-name ":" OWS field-value OWS CRLF
//
// The functions take a cursor into the input and the input's end; they
// advance the cursor only on success and never read at or beyond the end.
// Results are ranges into the input, or an error code of
// zx::HttpRequestParseCategory: "incomplete" when the input ends too soon,
// "syntax" when it is not the element. Nothing here throws.
#pragma once

#include <boost/system/error_code.hpp>
#include <utility>

#include "base/strings/utext_range.h"
#include "url/http_request_parse_category.h"

namespace zx {

// A value, or the error code that took its place.
template <class T>
class ParseResult {
 public:
  ParseResult(T value) : value_(std::move(value)) {}
  ParseResult(HttpRequestParseError error) : error_(make_error_code(error)) {}
  // A failure: the code must not be success.
  ParseResult(const boost::system::error_code& error) : error_(error) {}

  bool has_value() const noexcept { return !error_; }
  explicit operator bool() const noexcept { return has_value(); }
  // The value; meaningful only when has_value().
  const T& value() const noexcept { return value_; }
  const T& operator*() const noexcept { return value_; }
  const T* operator->() const noexcept { return &value_; }
  const boost::system::error_code& error() const noexcept { return error_; }

 private:
  T value_{};
  boost::system::error_code error_;
};

struct HeaderField {
  UTextRange<UTF8> name;
  UTextRange<UTF8> value;
};

// One field line. The name is one or more tchar bytes and must be followed
// by ':'; blanks after the ':' are skipped and the value is read by
// ParseFieldValue, whose error is returned unchanged. A continuation line
// (obs-fold, starting with a blank) is not joined: it fails with "syntax".
ParseResult<HeaderField> ParseHeaderField(const char*& cursor, const char* end);

// A field value and its CRLF. The value starts with a field-vchar and runs
// over field-vchar and blank bytes; blanks in front of the CRLF are not part
// of it. A CRLF in place of the first byte gives an empty value. Any other
// byte where the CRLF is due gives "syntax"; the input ending before the
// CRLF is complete, "incomplete".
ParseResult<UTextRange<UTF8>> ParseFieldValue(const char*& cursor, const char* end);

// CR LF: success; fewer than two bytes: "incomplete"; else "syntax".
boost::system::error_code ParseCRLF(const char*& cursor, const char* end);

}  // namespace zx
