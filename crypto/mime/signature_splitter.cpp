/*
 * Feeds the first part to two receivers, content and digests, and later parts to the signature
 * receiver. The switch is inContent_, which Bind sets and the first End clears, so Bind must run
 * before each body.
 */
#include "crypto/mime/signature_splitter.h"

namespace {

constexpr std::uint8_t kCrLf[] = {'\r', '\n'};

}  // namespace

SignatureSplitter& SignatureSplitter::Bind(LineReceiver* content, DataReceiver* digests,
                                           LineReceiver* signatures) noexcept {
  content_ = content;
  digests_ = digests;
  signatures_ = signatures;
  contentStart_ = contentEnd_ = 0;
  inContent_ = true;
  return *this;
}

void SignatureSplitter::Begin(std::uint64_t offset) {
  if (!inContent_) {
    signatures_->Begin(offset);
    return;
  }
  contentStart_ = offset;
  content_->Begin(offset);
  digests_->Begin();
}

void SignatureSplitter::Receive(const char* begin, const char* end) {
  if (!inContent_) {
    signatures_->Receive(begin, end);
    return;
  }
  content_->Receive(begin, end);
  digests_->Receive(reinterpret_cast<const std::uint8_t*>(begin),
                    reinterpret_cast<const std::uint8_t*>(end));
}

void SignatureSplitter::EndLine(std::uint64_t from, std::uint64_t to) {
  if (!inContent_) {
    signatures_->EndLine(from, to);
    return;
  }
  content_->EndLine(from, to);
  // The text arrives without its terminator, so the line "ab" ended by a bare LF is digested as 61
  // 62 0D 0A.
  digests_->Receive(kCrLf, kCrLf + sizeof kCrLf);
}

void SignatureSplitter::End(std::uint64_t total) {
  if (!inContent_) {
    signatures_->End(total);
    return;
  }
  content_->End(total);
  digests_->End();
  contentEnd_ = total;
  inContent_ = false;
}
