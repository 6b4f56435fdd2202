/*
 * Reads from the response's header lines whether the server wants arrival reports, then turns each
 * piece of the body into a record and sends it. Start comes first: it joins writer_ through
 * filler_ to sendBuffer_, which lies over storage_. PieceArrived does nothing unless
 * ReadServerRequest has set asked_ and active_ is set, and Finish clears active_ until the next
 * Start.
 */
#include "http/arrival_time_back_channel.h"

#include <cstring>
#include <string_view>

#include "base/pipeline/data_filter.h"
#include "base/time/clocks.h"
#include "http/socket_operations.h"

namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Whether a header line of the block is the field named
// "x-voq-sendbackchannel" (byte for byte) with the value 1; blanks around
// the value are no part of it, and a continuation line after it would be.
bool AsksForBackChannel(std::string_view lines) {
  static constexpr std::string_view kName = "x-voq-sendbackchannel:";
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string_view::npos) end = lines.size();
    std::string_view line = lines.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.starts_with(kName)) continue;
    // start is already at the next line here; a blank there means the value goes on, so it is not
    // 1 alone.
    const bool continued = start < lines.size() && (lines[start] == ' ' || lines[start] == '\t');
    if (!continued && TrimBlanks(line.substr(kName.size())) == "1") return true;
  }
  return false;
}

}  // namespace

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
  asked_ = AsksForBackChannel(std::string_view(headerLines.begin(), headerLines.Length()));
}

void ArrivalTimeBackChannel::PieceArrived(std::size_t length, int socket) {
  if (!asked_ || active_ == nullptr) return;
  // received_ does not count this piece yet: pieces of 100 and 50 bytes are passed on with 0 and
  // 100.
  active_->Arrived(received_, length, CurrentMonotonicTime() - startTime_);
  received_ += length;
  ConstByteCursor pending{sendBuffer_.start, sendBuffer_.position};
  const std::size_t sent = SendOnSocket(socket, pending, 0);
  // The ranges can overlap, hence memmove. If 9 bytes wait and 4 go out, the other 5 move to the
  // front and position falls by 4.
  std::memmove(sendBuffer_.start, sendBuffer_.start + sent, pending.Remaining());
  sendBuffer_.position -= sent;
}

void ArrivalTimeBackChannel::Finish() {
  if (active_ == nullptr) return;
  active_->Finish();
  active_ = nullptr;
}
