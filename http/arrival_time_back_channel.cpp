#include "http/arrival_time_back_channel.h"

#include <cstring>
#include <string_view>

#include "base/pipeline/data_filter.h"
#include "base/time/clocks.h"
#include "http/socket_operations.h"

void ArrivalTimeBackChannel::Start() {
  asked_ = false;
  sendBuffer_ = FillableBuffer(storage_, storage_ + sizeof storage_);
  received_ = 0;
  startTime_ = CurrentMonotonicTime();
  filler_.Attach(sendBuffer_, DataFilter::Identity());
  writer_.SetReceiver(&filler_);
  active_ = &writer_;
  active_->Start();
}

void ArrivalTimeBackChannel::ReadServerRequest(const UTextRange<UTF8>& headerLines) {
  static constexpr std::string_view kRequest = "x-voq-sendbackchannel: 1";
  const std::string_view lines(headerLines.begin(), headerLines.Length());
  asked_ = lines.size() >= kRequest.size() && lines.find(kRequest) != std::string_view::npos;
}

void ArrivalTimeBackChannel::PieceArrived(std::size_t length, int socket) {
  if (!asked_ || active_ == nullptr) return;
  active_->Arrived(received_, length, CurrentMonotonicTime() - startTime_);
  received_ += length;
  ConstByteCursor pending{sendBuffer_.start, sendBuffer_.position};
  const std::size_t sent = SendOnSocket(socket, pending, 0);
  std::memmove(sendBuffer_.start, sendBuffer_.start + sent, pending.Remaining());
  sendBuffer_.position -= sent;
}

void ArrivalTimeBackChannel::Finish() {
  if (active_ == nullptr) return;
  active_->Finish();
  active_ = nullptr;
}
