#include "crypto/mime/message_maker.h"

void MessageMaker::Begin(std::uint64_t offset) {
  headers_.SetReceiver(target_);
  target_->Begin(offset);
  headers_.Begin(offset);
  current_ = &headers_;
  inHeaders_ = true;
  lineEmpty_ = true;
}

void MessageMaker::Receive(const char* begin, const char* end) {
  // An empty piece carries no byte, so it does not make the line non-empty:
  // how the stream was cut never decides where the header block ends.
  if (begin == end) return;
  lineEmpty_ = false;
  current_->Receive(begin, end);
}

void MessageMaker::EndLine(std::uint64_t from, std::uint64_t to) {
  if (lineEmpty_ && inHeaders_) {
    inHeaders_ = false;
    headers_.End(from);
    current_ = &target_->EndOfHeaders(to);
    current_->Begin(to);
  } else {
    current_->EndLine(from, to);
  }
  lineEmpty_ = true;
}

void MessageMaker::End(std::uint64_t total) {
  current_->End(total);
  if (inHeaders_) {
    inHeaders_ = false;
    LineReceiver& body = target_->EndOfHeaders(total);
    current_ = &body;
    body.Begin(total);
    body.End(total);
  }
  target_->End(total);
}
