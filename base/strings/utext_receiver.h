// UTextReceiver: the interface through which text produced piece by piece
// reaches its consumer. Calling order: Begin once, Receive any number of
// times (any chunking, empty pieces too), End once; a receiver may take
// several texts in turn. The base does nothing and answers 0.
#pragma once

#include <cstdint>

#include "base/strings/text_encodings.h"

template <class Encoding>
class UTextReceiver {
 public:
  using Unit = typename Encoding::Unit;

  virtual ~UTextReceiver() = default;

  // A text starts; the hint is the expected size in units.
  virtual void Begin(std::uint32_t sizeHint) { static_cast<void>(sizeHint); }
  // The next piece [begin, end); the units are valid only during the call.
  virtual void Receive(const Unit* begin, const Unit* end) {
    static_cast<void>(begin);
    static_cast<void>(end);
  }
  // The text is complete.
  virtual void End() {}
  // The number of units the receiver would hold after receiving the range.
  virtual std::uint32_t SizeAfter(const Unit* begin, const Unit* end) const {
    static_cast<void>(begin);
    static_cast<void>(end);
    return 0;
  }
};

extern template class UTextReceiver<UTF8>;
extern template class UTextReceiver<UTF16>;
extern template class UTextReceiver<USAscii>;
