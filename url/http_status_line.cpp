/*
 * Cuts the status code and the reason phrase out of a response line by moving a pointer over runs
 * of bytes. Both public functions test the prefix first, because StatusCodeBegin steps over its
 * five bytes without checking the length.
 */
#include "url/http_status_line.h"

#include "base/strings/ascii.h"
#include "base/numerals/numeral_parsing.h"

namespace {

using Range = UTextRange<UTF8>;

constexpr std::size_t kPrefixLength = 5;  // "HTTP/"

// The length test comes first, so the five-byte range cannot reach past the line.
bool StartsWithHTTP(const Range& line) {
  return line.Length() >= kPrefixLength &&
         Ascii::EqualIgnoringCase(Range(line.begin(), line.begin() + kPrefixLength), "HTTP/");
}

const char* SkipWhile(const char* p, const char* end, const ByteSet& set) {
  while (p != end && set.Contains(*p)) ++p;
  return p;
}

const char* SkipUntil(const char* p, const char* end, const ByteSet& set) {
  while (p != end && !set.Contains(*p)) ++p;
  return p;
}

// Behind the version and the blanks after it: where the code starts.
const char* StatusCodeBegin(const Range& line) {
  // In "HTTP/1.1 200 OK" this stops at the blank at offset 8; the next step moves to the '2' at 9.
  const char* p = SkipUntil(line.begin() + kPrefixLength, line.end(), Ascii::Blanks());
  return SkipWhile(p, line.end(), Ascii::Blanks());
}

}  // namespace

std::uint32_t HTTPStatusCode(const UTextRange<UTF8>& line) {
  if (!StartsWithHTTP(line)) throw NoHTTPStatusCode();
  const char* begin = StatusCodeBegin(line);
  return UnsignedNumeralValue(Range(begin, SkipWhile(begin, line.end(), Ascii::Digits())));
}

UTextRange<UTF8> HTTPReasonPhrase(const UTextRange<UTF8>& line) {
  if (!StartsWithHTTP(line)) return Range(line.begin(), line.begin());
  const char* p = SkipWhile(StatusCodeBegin(line), line.end(), Ascii::Digits());
  p = SkipWhile(p, line.end(), Ascii::Blanks());
  static constexpr ByteSet kLineEnds("\r\n");
  return Range(p, SkipUntil(p, line.end(), kLineEnds));
}
