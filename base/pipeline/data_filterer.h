// DataFilterer: runs a stream through a DataFilter into another receiver.
//
// Each chunk is filtered through a 1024-byte buffer on the stack, as often as
// needed to consume it; at End the filter's pending state is flushed. Begin
// does not reset the filter: its owner does.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/pipeline/data_filter.h"
#include "base/pipeline/data_receiver.h"

class DataFilterer : public DataReceiver {
 public:
  static constexpr std::size_t kBufferSize = 1024;

  DataFilterer() noexcept = default;
  DataFilterer(DataReceiver& target, DataFilter& filter) noexcept
      : target_(&target), filter_(&filter) {}

  // Sets the next stage and the filter; both are needed before Begin.
  DataFilterer& Attach(DataReceiver& target, DataFilter& filter) noexcept {
    target_ = &target;
    filter_ = &filter;
    return *this;
  }

  // Sets the next stage only.
  DataFilterer& SetReceiver(DataReceiver* target) noexcept {
    target_ = target;
    return *this;
  }

  void Begin() override;
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  void End() override;

 private:
  DataReceiver* target_ = nullptr;
  DataFilter* filter_ = nullptr;
};
