// ProgressMakingDataReceiver: forwards a stream and reports the fraction of
// an expected total that has passed.
//
// Begin reports 0.0; each Receive reports received / expected as a double,
// so with an expected total of 0 the report is NaN while nothing has arrived
// and infinity once bytes have. End reports nothing more.
#pragma once

#include <cstdint>

#include "base/pipeline/data_receiver.h"
#include "base/pipeline/progress_receiver.h"

class ProgressMakingDataReceiver : public DataReceiver {
 public:
  ProgressMakingDataReceiver() noexcept = default;

  // Sets the next stage, the progress receiver and the expected total.
  ProgressMakingDataReceiver& Attach(DataReceiver& target, ProgressReceiver& progress,
                                     std::uint64_t expected) noexcept {
    target_ = &target;
    progress_ = &progress;
    expected_ = expected;
    return *this;
  }

  // The target's Begin, then the count goes to 0 and 0.0 is reported.
  void Begin() override;
  // The target's Receive, then the count grows and the fraction is reported.
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  // The target's End.
  void End() override;

  std::uint64_t Received() const noexcept { return received_; }

 private:
  DataReceiver* target_ = nullptr;
  ProgressReceiver* progress_ = nullptr;
  std::uint64_t received_ = 0;
  std::uint64_t expected_ = 0;
};
