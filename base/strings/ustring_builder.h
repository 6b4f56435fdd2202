// UStringBuilder: a text receiver that collects the text into a string.
//
// Begin replaces whatever the builder held by an empty string of capacity
// max(size hint, 64), so a well-sized hint means one allocation; the pieces
// are appended with the string's growth rule. The owner moves the text out
// with TakeText.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_receiver.h"

template <class Encoding>
class UStringBuilder : public UTextReceiver<Encoding> {
 public:
  using Unit = typename Encoding::Unit;

  // Empty, inline, capacity 64, until the first Begin.
  explicit UStringBuilder(std::uint32_t sizeHint) noexcept : sizeHint_(sizeHint) {}

  // Ignores its argument: the builder's own hint sizes the fresh text.
  void Begin(std::uint32_t) override {
    if (sizeHint_ <= kInlineUStringCapacity) {
      text_.Clear();
    } else {
      text_.Reset(0, sizeHint_);
    }
  }

  void Receive(const Unit* begin, const Unit* end) override {
    text_.Append(UTextRange<Encoding>(begin, end));
  }

  // The current length plus the range's, in units (at most UINT32_MAX).
  std::uint32_t SizeAfter(const Unit* begin, const Unit* end) const override {
    std::size_t size = text_.Length() + UTextRange<Encoding>(begin, end).Length();
    return size < UINT32_MAX ? static_cast<std::uint32_t>(size) : UINT32_MAX;
  }

  const CopiedUString<Encoding>& Text() const noexcept { return text_; }
  // Moves the text out; the builder is left empty.
  CopiedUString<Encoding> TakeText() noexcept { return std::move(text_); }

 private:
  std::uint32_t sizeHint_;
  CopiedUString<Encoding> text_;
};

extern template class UStringBuilder<UTF8>;
extern template class UStringBuilder<UTF16>;
