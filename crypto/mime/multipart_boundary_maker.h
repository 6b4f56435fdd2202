// MultipartBoundaryMaker: finds the delimiter lines of a multipart body
// (RFC 2046 section 5.1.1) as its lines stream past, for a
// MultipartBoundaryReceiver.
//
// The pattern P is two hyphens, the boundary and two hyphens; L is its
// length. P always holds the whole boundary, so that an opening delimiter
// line never matches the closing pattern: a boundary longer than
// kMaxBoundary bytes (RFC 2046 allows 70) is refused when the body begins,
// with MultipartBoundaryTooLong. A line whose first
// m >= L - 2 bytes equal P's is a delimiter line: the closing one when
// m = L, else an opening one; the bytes after the matched ones do not
// matter. While a line still matches, its bytes are held back (they are a
// prefix of P); a line terminator is held until the next line is judged,
// since the terminator before a delimiter belongs to the delimiter. After
// the closing delimiter no delimiter is recognised. Nothing else is held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/pipeline/line_receiver.h"
#include "crypto/mime/multipart_boundary_receiver.h"

class MultipartBoundaryMaker : public LineReceiver {
 public:
  // The longest boundary held: its closing delimiter line then fits the
  // 998 bytes that RFC 5322 allows a line.
  static constexpr std::size_t kMaxBoundary = 994;
  static constexpr std::size_t kPatternSize = kMaxBoundary + 4;

  MultipartBoundaryMaker() noexcept = default;

  // Builds the pattern for the boundary and sets the receiver; a boundary
  // longer than kMaxBoundary makes Begin throw.
  MultipartBoundaryMaker& Attach(std::string_view boundary,
                                 MultipartBoundaryReceiver* target) noexcept;

  // Throws MultipartBoundaryTooLong for an over-long boundary.
  void Begin(std::uint64_t offset) override;
  void Receive(const char* begin, const char* end) override;
  void EndLine(std::uint64_t from, std::uint64_t to) override;
  // An unterminated last line is judged like any other; a held terminator
  // is delivered; then the receiver's End.
  void End(std::uint64_t total) override;

 private:
  enum class Line { kUndecided, kText, kDelimiter };

  // The line is text: the held terminator and the held bytes go on.
  void TakeAsText();
  // The line is a delimiter line ending at `lineEnd`; the next part would
  // start at `nextStart`.
  void TakeAsDelimiter(std::uint64_t lineEnd, std::uint64_t nextStart);
  // Judges a line whose bytes all matched so far, at its end.
  void JudgeAtLineEnd(std::uint64_t lineEnd, std::uint64_t nextStart);

  MultipartBoundaryReceiver* target_ = nullptr;
  char pattern_[kPatternSize] = {};
  std::size_t length_ = 0;
  bool tooLong_ = false;
  std::size_t matched_ = 0;
  Line line_ = Line::kUndecided;
  bool lineHasBytes_ = false;
  bool closed_ = false;
  bool held_ = false;  // a line terminator is held
  std::uint64_t heldFrom_ = 0, heldTo_ = 0;
  std::uint64_t lineStart_ = 0;
};
