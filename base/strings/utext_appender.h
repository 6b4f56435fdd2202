// UTextAppender: passes pieces into another receiver's text that is already
// under way, without beginning or ending it.
#pragma once

#include <cstdint>

#include "base/strings/utext_receiver.h"

template <class Encoding>
class UTextAppender : public UTextReceiver<Encoding> {
 public:
  using Unit = typename Encoding::Unit;

  explicit UTextAppender(UTextReceiver<Encoding>& target) noexcept : target_(&target) {}

  void Begin(std::uint32_t) override {}
  void Receive(const Unit* begin, const Unit* end) override { target_->Receive(begin, end); }
  void End() override {}

 private:
  UTextReceiver<Encoding>* target_;
};
