// The push side of the data pipeline.
//
// A producer pushes a stream into a DataReceiver: one Begin, any number of
// Receive calls with byte ranges of any size (empty ones too), one End. No
// length is announced up front; End is the only end-of-data signal. Stages
// hold a plain pointer to the next stage and are usually built on the
// caller's stack.
#pragma once

#include <cstdint>

// Something bytes can be written into.
class DataWriter {
 public:
  virtual DataWriter& Write(const std::uint8_t* begin, const std::uint8_t* end) = 0;
  virtual ~DataWriter() = default;
};

class DataReceiver : public DataWriter {
 public:
  // Passes the range to Receive; the same for every receiver.
  DataReceiver& Write(const std::uint8_t* begin, const std::uint8_t* end) final {
    Receive(begin, end);
    return *this;
  }

  ~DataReceiver() override = default;

  // A new stream starts.
  virtual void Begin() = 0;
  // The next chunk; the range is valid only during the call and may be empty.
  virtual void Receive(const std::uint8_t* begin, const std::uint8_t* end) = 0;
  // The stream is complete.
  virtual void End() = 0;
};

// Stores the target in a stage whose first field is its next receiver (or
// the object it fills) and returns the stage.
template <class Stage, class Target>
Stage& SetReceiver(Stage& stage, Target* target) {
  stage.SetReceiver(target);
  return stage;
}
