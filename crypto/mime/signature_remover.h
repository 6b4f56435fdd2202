// SignatureRemover: the part receiver of a multipart/signed body (RFC 1847)
// that keeps only the signed content: it forwards the first part it is
// given to its MessageMaker, so that part is read as a complete entity, and
// drops every later part (the signatures).
#pragma once

#include <cstdint>

#include "base/pipeline/line_receiver.h"
#include "crypto/mime/message_maker.h"

class SignatureRemover : public LineReceiver {
 public:
  explicit SignatureRemover(MessageMaker* content) noexcept : content_(content) {}

  void Begin(std::uint64_t offset) override;
  void Receive(const char* begin, const char* end) override;
  void EndLine(std::uint64_t from, std::uint64_t to) override;
  void End(std::uint64_t total) override;

 private:
  enum class State { kBeforeFirst, kInFirst, kAfterFirst };

  MessageMaker* content_;
  State state_ = State::kBeforeFirst;
};
