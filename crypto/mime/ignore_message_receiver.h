// IgnoreMessageReceiver: the process-wide MessageReceiver that discards an
// entity: every field to IgnoreDataReceiver, the body to IgnoreLineReceiver.
#pragma once

#include <cstdint>

#include "crypto/mime/message_receiver.h"

class IgnoreMessageReceiver : public MessageReceiver {
 public:
  void Begin(std::uint64_t offset) override;
  DataReceiver& HeaderField(std::uint64_t fieldStart, const char* nameBegin,
                            const char* nameEnd) override;
  void EndOfField(std::uint64_t offset) override;
  LineReceiver& EndOfHeaders(std::uint64_t bodyStart) override;
  void End(std::uint64_t offset) override;

  static IgnoreMessageReceiver& Instance();
};
