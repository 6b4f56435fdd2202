/*
 * Moves one way through three states: Begin enters the first part, its End leaves it for good, and
 * later calls are dropped. An object therefore serves a single body.
 */
#include "crypto/mime/signature_remover.h"

void SignatureRemover::Begin(std::uint64_t offset) {
  if (state_ != State::kBeforeFirst) return;
  state_ = State::kInFirst;
  content_->Begin(offset);
}

void SignatureRemover::Receive(const char* begin, const char* end) {
  if (state_ == State::kInFirst) content_->Receive(begin, end);
}

void SignatureRemover::EndLine(std::uint64_t from, std::uint64_t to) {
  if (state_ == State::kInFirst) content_->EndLine(from, to);
}

void SignatureRemover::End(std::uint64_t total) {
  if (state_ != State::kInFirst) return;
  state_ = State::kAfterFirst;
  content_->End(total);
}
