/*
 * Compares the start of each line with the pattern and reports text or delimiters to the target.
 * Receive matches bytes, EndLine and End settle a line that is still undecided, and TakeAsText
 * replays what was held. Attach must come before Begin, and Begin before any line.
 */
#include "crypto/mime/multipart_boundary_maker.h"

#include <algorithm>

#include "crypto/mime/multipart_boundary_too_long.h"

MultipartBoundaryMaker& MultipartBoundaryMaker::Attach(std::string_view boundary,
                                                       MultipartBoundaryReceiver* target) noexcept {
  target_ = target;
  tooLong_ = boundary.size() > kMaxBoundary;
  length_ = 0;
  if (tooLong_) return *this;
  // Boundary "ab" gives "--ab--", so length_ is 6.
  for (std::string_view piece : {std::string_view("--"), boundary, std::string_view("--")}) {
    std::copy_n(piece.data(), piece.size(), pattern_ + length_);
    length_ += piece.size();
  }
  return *this;
}

void MultipartBoundaryMaker::Begin(std::uint64_t offset) {
  if (tooLong_) throw MultipartBoundaryTooLong();
  matched_ = 0;
  line_ = Line::kUndecided;
  lineHasBytes_ = false;
  closed_ = false;
  held_ = false;
  lineStart_ = offset;
  target_->Begin(offset);
}

void MultipartBoundaryMaker::TakeAsText() {
  line_ = Line::kText;
  if (held_) {
    held_ = false;
    target_->EndLine(heldFrom_, heldTo_);
  }
  // The held bytes equal the start of the pattern, so they are replayed from there; the caller
  // sends the rest.
  if (matched_ != 0) target_->Receive(pattern_, pattern_ + matched_);
}

// If the terminator before the delimiter spans 100 to 102, the part ends at 100. With none held,
// as on the body's first line, it ends where this line starts.
void MultipartBoundaryMaker::TakeAsDelimiter(std::uint64_t lineEnd, std::uint64_t nextStart) {
  line_ = Line::kDelimiter;
  // The terminator before the delimiter belongs to the delimiter.
  std::uint64_t partEnd = held_ ? heldFrom_ : lineStart_;
  held_ = false;
  if (matched_ == length_) {
    closed_ = true;
    target_->CloseBoundary(partEnd, lineEnd);
  } else {
    target_->Boundary(partEnd, nextStart);
  }
}

void MultipartBoundaryMaker::JudgeAtLineEnd(std::uint64_t lineEnd, std::uint64_t nextStart) {
  // With "--ab--", the line "--ab" leaves 2 bytes unmatched and is a delimiter; "--a" leaves 3 and
  // is text.
  if (length_ - matched_ <= 2) {
    TakeAsDelimiter(lineEnd, nextStart);
  } else {
    TakeAsText();
  }
}

void MultipartBoundaryMaker::Receive(const char* begin, const char* end) {
  if (begin == end) return;
  lineHasBytes_ = true;
  if (closed_ || line_ == Line::kText) {
    target_->Receive(begin, end);
    return;
  }
  if (line_ == Line::kDelimiter) return;
  const char* p = begin;
  while (p != end && matched_ != length_ && *p == pattern_[matched_]) {
    ++p;
    ++matched_;
  }
  if (matched_ == length_) {
    line_ = Line::kDelimiter;  // closing; judged at the line's end
  } else if (p != end) {
    // A mismatch inside the last two hyphens still opens a part: "--ab-x" matches 5 of 6 bytes.
    if (length_ - matched_ <= 2) {
      line_ = Line::kDelimiter;  // opening; judged at the line's end
    } else {
      TakeAsText();
      target_->Receive(p, end);
    }
  }
}

void MultipartBoundaryMaker::EndLine(std::uint64_t from, std::uint64_t to) {
  if (closed_) {
    target_->EndLine(from, to);
  } else {
    if (line_ != Line::kText) JudgeAtLineEnd(to, to);
    // Tested afresh, not as an else, because JudgeAtLineEnd may just have turned the line into
    // text.
    if (line_ == Line::kText) {
      held_ = true;
      heldFrom_ = from;
      heldTo_ = to;
    }
  }
  matched_ = 0;
  line_ = Line::kUndecided;
  lineHasBytes_ = false;
  lineStart_ = to;
}

void MultipartBoundaryMaker::End(std::uint64_t total) {
  if (!closed_ && lineHasBytes_ && line_ != Line::kText) JudgeAtLineEnd(total, total);
  // A terminator is still held here when the data ended right after a text line; no delimiter
  // follows to claim it.
  if (held_) {
    held_ = false;
    target_->EndLine(heldFrom_, heldTo_);
  }
  target_->End(total);
}
