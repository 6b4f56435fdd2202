// GuardReceiverBase: the receiver that sees a masthead's relevance value
// ("x-relevant-when") besides the header set, with hooks around the read
// that a guard may use to decide whether the masthead applies. The base
// ignores the data, does nothing in its hooks and always permits; the
// readers of this program use it as it is.
#pragma once

#include <cstdint>

#include "base/pipeline/data_receiver.h"

class GuardReceiverBase : public DataReceiver {
 public:
  void Begin() override;
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  void End() override;

  // A masthead entity starts: forget what an earlier entity gave.
  virtual void Reset();
  // The guarded read starts and ends.
  virtual void Enter();
  virtual void Leave();
  // Whether the masthead applies; the base answers true.
  virtual bool Permits();
};
