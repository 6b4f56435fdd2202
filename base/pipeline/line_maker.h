// LineMaker: a DataReceiver that splits a byte stream into line events.
//
// A line ends at CR, LF or CR LF; LF CR is two line ends, and so are CR CR
// and LF LF. The target gets each line's text without its terminator (in
// pieces, as the chunks arrive; an empty line gets none), the byte span of
// each terminator and the total length, as 64-bit offsets counted from 0 at
// Begin. A terminator at the end of a chunk is held until the next byte, so
// a CR LF split between chunks is one terminator; at End a held terminator
// is reported before the target's End. A last line without a terminator
// gets no EndLine. Line text is never buffered: lines of any length pass.
#pragma once

#include <cstdint>

#include "base/pipeline/data_receiver.h"
#include "base/pipeline/line_receiver.h"

class LineMaker : public DataReceiver {
 public:
  LineMaker() noexcept = default;

  // The receiver of the line events; set before Begin.
  LineMaker& SetReceiver(LineReceiver* target) noexcept {
    target_ = target;
    return *this;
  }

  // Clears the offset and the held terminator; the target's Begin (0).
  void Begin() override;
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  // Reports a held terminator, then the target's End with the total.
  void End() override;

 private:
  LineReceiver* target_ = nullptr;
  std::uint64_t offset_ = 0;   // bytes counted so far; a held terminator is not
  std::uint8_t pending_ = 0;   // CR or LF seen but not reported; 0: none
};
