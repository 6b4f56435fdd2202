// LineFlattener: a LineReceiver that turns line events back into bytes.
//
// The text of the lines passes unchanged; every line end becomes the
// separator the caller chose (the terminator that ended the line is not
// reproduced). With a separator of CR LF it writes the lines as a protocol
// text.
#pragma once

#include <cstdint>

#include "base/pipeline/data_receiver.h"
#include "base/pipeline/line_receiver.h"

class LineFlattener : public LineReceiver {
 public:
  LineFlattener() noexcept = default;

  // Sets the separator (a range the caller keeps alive) and the target.
  LineFlattener& Attach(const std::uint8_t* separatorBegin, const std::uint8_t* separatorEnd,
                        DataReceiver* target) noexcept {
    separatorBegin_ = separatorBegin;
    separatorEnd_ = separatorEnd;
    target_ = target;
    return *this;
  }

  // The target's Begin.
  void Begin(std::uint64_t offset) override;
  // The target's Receive of the piece.
  void Receive(const char* begin, const char* end) override;
  // The target's Receive of the separator.
  void EndLine(std::uint64_t from, std::uint64_t to) override;
  // The target's End; then the flattener forgets its target.
  void End(std::uint64_t total) override;

 private:
  const std::uint8_t* separatorBegin_ = nullptr;
  const std::uint8_t* separatorEnd_ = nullptr;
  DataReceiver* target_ = nullptr;
};
