// DataTee: copies every event of a stream to several receivers, in order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/pipeline/data_receiver.h"

template <std::size_t N>
class DataTee : public DataReceiver {
 public:
  void Begin() override {
    for (DataReceiver* receiver : receivers_) receiver->Begin();
  }
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override {
    for (DataReceiver* receiver : receivers_) receiver->Receive(begin, end);
  }
  void End() override {
    for (DataReceiver* receiver : receivers_) receiver->End();
  }

 protected:
  DataReceiver* receivers_[N] = {};
};

// Copies every event to a first, then a second receiver.
class DataTee2 : public DataTee<2> {
 public:
  DataTee2() noexcept = default;
  DataTee2(DataReceiver& first, DataReceiver& second) noexcept { Attach(first, second); }

  DataTee2& Attach(DataReceiver& first, DataReceiver& second) noexcept {
    receivers_[0] = &first;
    receivers_[1] = &second;
    return *this;
  }
};
