// TextEncodingDataLabeller: declares a byte stream to be text in an encoding
// of 8-bit units and hands the bytes, unchanged and unchecked, to a text
// receiver. It is the bridge by which a whole data source is read as text.
#pragma once

#include <cstdint>

#include "base/pipeline/data_receiver.h"
#include "base/strings/utext_receiver.h"

template <class Encoding>
class TextEncodingDataLabeller : public DataReceiver {
  using Unit = typename Encoding::Unit;
  static_assert(sizeof(Unit) == 1, "the labeller passes bytes on as 8-bit units");

 public:
  TextEncodingDataLabeller() noexcept = default;
  explicit TextEncodingDataLabeller(UTextReceiver<Encoding>* target,
                                    std::uint8_t sizeHint = 0) noexcept
      : sizeHint_(sizeHint), target_(target) {}

  TextEncodingDataLabeller& SetReceiver(UTextReceiver<Encoding>* target) noexcept {
    target_ = target;
    return *this;
  }

  // Begins the text, passing the stored value on as the size hint.
  void Begin() override { target_->Begin(sizeHint_); }
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override {
    target_->Receive(reinterpret_cast<const Unit*>(begin), reinterpret_cast<const Unit*>(end));
  }
  void End() override { target_->End(); }

 private:
  std::uint8_t sizeHint_ = 0;
  UTextReceiver<Encoding>* target_ = nullptr;
};
