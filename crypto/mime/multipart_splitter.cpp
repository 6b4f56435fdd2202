/*
 * Forwards every line call to the maker's line input, which Attach obtains by binding the boundary
 * and the router. Attach must run before Begin, since lines_ is null until then.
 */
#include "crypto/mime/multipart_splitter.h"

MultipartSplitter& MultipartSplitter::Attach(LineReceiver* part,
                                             std::string_view boundary) noexcept {
  router_.part = part;
  lines_ = &parts_.Attach(boundary, &router_);
  return *this;
}

void MultipartSplitter::Begin(std::uint64_t offset) { lines_->Begin(offset); }

void MultipartSplitter::Receive(const char* begin, const char* end) { lines_->Receive(begin, end); }

void MultipartSplitter::EndLine(std::uint64_t from, std::uint64_t to) { lines_->EndLine(from, to); }

void MultipartSplitter::End(std::uint64_t total) { lines_->End(total); }
