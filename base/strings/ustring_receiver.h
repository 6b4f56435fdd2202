// UStringReceiver: a text receiver that collects the text in its own
// builder and hands it to the caller's string at End. Until End the target
// is untouched, so a text that fails part-way leaves it as it was.
//
// An AutoUString<UTF8> target takes the builder's buffer over, spare
// capacity included; a CopiedUString<UTF8> target receives an exact copy
// (capacity max(length, 64)) and the builder's buffer is released.
#pragma once

#include <cstdint>
#include <type_traits>

#include "base/strings/auto_ustring.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/ustring_builder.h"
#include "base/strings/utext_receiver.h"

template <class Target>
  requires(std::is_same_v<Target, AutoUString<UTF8>> || std::is_same_v<Target, CopiedUString<UTF8>>)
class UStringReceiver : public UTextReceiver<UTF8> {
 public:
  // The text goes to `target`, which must outlive the receiver's use.
  explicit UStringReceiver(Target& target, std::uint32_t sizeHint = 256) noexcept
      : target_(&target), builder_(sizeHint) {}

  void Begin(std::uint32_t sizeHint) override { builder_.Begin(sizeHint); }
  void Receive(const char* begin, const char* end) override { builder_.Receive(begin, end); }

  void End() override {
    builder_.End();
    CopiedUString<UTF8> text = builder_.TakeText();
    if constexpr (std::is_same_v<Target, AutoUString<UTF8>>) {
      *target_ = std::move(text);
    } else {
      target_->Assign(text);
    }
  }

 private:
  Target* target_;
  UStringBuilder<UTF8> builder_;
};
