// MessageMaker: reads the lines of one MIME entity into a MessageReceiver:
// the header block through its HeaderMaker, then, after the first empty
// line, the body into the receiver that EndOfHeaders names. It reads one
// entity per Begin/End pair and may be reused.
#pragma once

#include <cstdint>

#include "base/pipeline/line_receiver.h"
#include "crypto/mime/header_maker.h"
#include "crypto/mime/message_receiver.h"

class MessageMaker : public LineReceiver {
 public:
  MessageMaker() noexcept = default;
  explicit MessageMaker(MessageReceiver* target) noexcept : target_(target) {}

  MessageMaker& SetReceiver(MessageReceiver* target) noexcept {
    target_ = target;
    return *this;
  }

  void Begin(std::uint64_t offset) override;
  void Receive(const char* begin, const char* end) override;
  void EndLine(std::uint64_t from, std::uint64_t to) override;
  // An entity without an empty line still gets EndOfHeaders (with the total)
  // and an empty body.
  void End(std::uint64_t total) override;

 private:
  MessageReceiver* target_ = nullptr;
  HeaderMaker headers_;
  LineReceiver* current_ = nullptr;
  bool inHeaders_ = false;
  bool lineEmpty_ = true;
};
