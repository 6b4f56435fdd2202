// ArrivalTimeWriter: records the arrival of a body's chunks as a byte stream.
//
// The stream is one byte 0x00, then an 8-byte record per chunk that arrived
// in order: the low 32 bits of its byte count, then the low 32 bits of its
// elapsed time (in the caller's unit), each big-endian. A chunk whose offset
// is not the end of the chunks recorded so far (a repeat or a gap) is
// ignored.
#pragma once

#include <cstdint>

#include "base/pipeline/arrival_time_receiver.h"
#include "base/pipeline/data_receiver.h"

class ArrivalTimeWriter : public ArrivalTimeReceiver {
 public:
  ArrivalTimeWriter() noexcept = default;
  explicit ArrivalTimeWriter(DataReceiver* target) noexcept : target_(target) {}

  ArrivalTimeWriter& SetReceiver(DataReceiver* target) noexcept {
    target_ = target;
    return *this;
  }

  // Expects offset 0 next, begins the target and writes the byte 0x00.
  void Start() override;
  // Writes the record of an in-order chunk with one Receive.
  void Arrived(std::uint64_t offset, std::uint64_t count, std::int64_t elapsed) override;
  // Ends the target.
  void Finish() override;

 private:
  DataReceiver* target_ = nullptr;
  std::uint64_t expected_ = 0;  // the offset of the next in-order chunk
};
