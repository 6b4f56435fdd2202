#include "url/header_field_parsing.h"

#include <cstdint>

#include "base/strings/ascii.h"
#include "base/strings/byte_set.h"

namespace zx {

namespace {

using Range = UTextRange<UTF8>;

// tchar (RFC 7230, 3.2.6): the bytes of a token.
constexpr ByteSet kTokenCharacters =
    ByteSet("!#$%&'*+-.^_`|~").AddRange('A', 'Z').AddRange('a', 'z').AddRange('0', '9');
// field-vchar: VCHAR or obs-text.
constexpr ByteSet kFieldVChars = ByteSet()
                                     .AddRange(std::uint8_t{0x21}, std::uint8_t{0x7E})
                                     .AddRange(std::uint8_t{0x80}, std::uint8_t{0xFF});

// The CRLF due at p. A lone CR at the end may still be completed; any other
// byte in place of the CR or the LF never can.
boost::system::error_code CheckLineEnd(const char* p, const char* end) {
  if (p == end) return HttpRequestParseError::incomplete;
  if (*p != '\r') return HttpRequestParseError::syntax;
  if (end - p < 2) return HttpRequestParseError::incomplete;
  if (p[1] != '\n') return HttpRequestParseError::syntax;
  return {};
}

}  // namespace

ParseResult<HeaderField> ParseHeaderField(const char*& cursor, const char* end) {
  const char* p = cursor;
  while (p != end && kTokenCharacters.Contains(*p)) ++p;
  if (p == end) return HttpRequestParseError::incomplete;
  if (p == cursor || *p != ':') return HttpRequestParseError::syntax;
  Range name(cursor, p);
  ++p;
  while (p != end && Ascii::Blanks().Contains(*p)) ++p;
  ParseResult<Range> value = ParseFieldValue(p, end);
  if (!value) return value.error();
  cursor = p;
  return HeaderField{name, *value};
}

ParseResult<UTextRange<UTF8>> ParseFieldValue(const char*& cursor, const char* end) {
  if (cursor == end) return HttpRequestParseError::incomplete;
  const char* p = cursor;
  if (!kFieldVChars.Contains(*p)) {
    // An empty value: the CRLF stands where the value would start.
    if (boost::system::error_code error = CheckLineEnd(p, end)) return error;
    cursor = p + 2;
    return Range(p, p);
  }
  const char* valueEnd = p + 1;
  for (; p != end; ++p) {
    if (kFieldVChars.Contains(*p)) {
      valueEnd = p + 1;
    } else if (!Ascii::Blanks().Contains(*p)) {
      break;
    }
  }
  if (boost::system::error_code error = CheckLineEnd(p, end)) return error;
  Range value(cursor, valueEnd);
  cursor = p + 2;
  return value;
}

boost::system::error_code ParseCRLF(const char*& cursor, const char* end) {
  if (end - cursor < 2) return HttpRequestParseError::incomplete;
  if (cursor[0] != '\r' || cursor[1] != '\n') return HttpRequestParseError::syntax;
  cursor += 2;
  return {};
}

}  // namespace zx
