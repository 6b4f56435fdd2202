/*
 * Routes the lines between delimiters to part_, which is the open part's receiver or, in the
 * preamble and epilogue, the ignore receiver. Boundary ends the old part before it asks the target
 * for the next one.
 */
#include "crypto/mime/multipart_maker.h"

#include "base/pipeline/ignore_receivers.h"

LineReceiver& MultipartMaker::Attach(std::string_view boundary,
                                     MultipartReceiver* target) noexcept {
  target_ = target;
  return boundaries_.Attach(boundary, this);
}

void MultipartMaker::Begin(std::uint64_t offset) {
  part_ = &IgnoreLineReceiver::Instance();
  partOpen_ = false;
  target_->Begin(offset);
}

void MultipartMaker::Receive(const char* begin, const char* end) { part_->Receive(begin, end); }

void MultipartMaker::EndLine(std::uint64_t from, std::uint64_t to) { part_->EndLine(from, to); }

void MultipartMaker::EndOpenPart(std::uint64_t end) {
  // Nothing is open at the first delimiter, or at End after a closing one, so no EndPart is sent
  // then.
  if (!partOpen_) return;
  LineReceiver* part = part_;
  partOpen_ = false;
  part_ = &IgnoreLineReceiver::Instance();
  // The part's receiver ends before EndPart, so the target hears of the end once the part's lines
  // are finished.
  part->End(end);
  target_->EndPart(end);
}

void MultipartMaker::Boundary(std::uint64_t partEnd, std::uint64_t nextStart) {
  EndOpenPart(partEnd);
  LineReceiver& part = target_->Part(nextStart);
  part_ = &part;
  partOpen_ = true;
  part.Begin(nextStart);
}

void MultipartMaker::CloseBoundary(std::uint64_t partEnd, std::uint64_t) { EndOpenPart(partEnd); }

void MultipartMaker::End(std::uint64_t total) {
  EndOpenPart(total);
  target_->End(total);
}
