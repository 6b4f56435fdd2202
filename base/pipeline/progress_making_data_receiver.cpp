/*
 * Forwards each event first and reports progress afterwards, so an exception from the target
 * prevents the report.
 */
#include "base/pipeline/progress_making_data_receiver.h"

void ProgressMakingDataReceiver::Begin() {
  target_->Begin();
  received_ = 0;
  progress_->Progress(0.0);
}

void ProgressMakingDataReceiver::Receive(const std::uint8_t* begin, const std::uint8_t* end) {
  target_->Receive(begin, end);
  if (begin < end) received_ += static_cast<std::uint64_t>(end - begin);
  // With 50 of 200 bytes received this reports 0.25; more bytes than expected give a fraction
  // above 1.
  progress_->Progress(static_cast<double>(received_) / static_cast<double>(expected_));
}

void ProgressMakingDataReceiver::End() { target_->End(); }
