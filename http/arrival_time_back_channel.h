// ArrivalTimeBackChannel: reports to the server, on the transfer's own
// connection, when each piece of the response body arrived, so that a server
// doing dynamic download throttling can adapt its rate. It runs only when
// the request asked for dynamic throttling and the server's answer carries
// the header "x-voq-sendbackchannel" (in these letters) with the value 1;
// the bytes (0x00, then per piece its count and its microseconds since the
// body start, each the low 32 bits, big-endian) go on the socket below any
// TLS layer.
#pragma once

#include <cstdint>

#include "base/pipeline/arrival_time_writer.h"
#include "base/pipeline/buffer_filler.h"
#include "base/strings/copied_ustring.h"

class ArrivalTimeBackChannel {
 public:
  ArrivalTimeBackChannel() = default;
  ArrivalTimeBackChannel(const ArrivalTimeBackChannel&) = delete;
  ArrivalTimeBackChannel& operator=(const ArrivalTimeBackChannel&) = delete;

  // The request body starts: the channel restarts, not yet asked for, with
  // the byte 0x00 waiting in the send buffer.
  void Start();
  // The first piece of the body: the server asked for the channel when one
  // of its header lines is the field "x-voq-sendbackchannel" with the value
  // 1 (blanks around the value aside).
  void ReadServerRequest(const UTextRange<UTF8>& headerLines);
  // A piece of the body arrived: when the server asked, its record joins the
  // send buffer and the buffer goes out with one send on the socket (the
  // transfer's own, -1 when it has none, which fails). Unsent bytes stay at
  // the front of the buffer. Throws the send's error.
  void PieceArrived(std::size_t length, int socket);
  // The transfer has ended: the writer is finished and dropped; unsent
  // bytes are not sent.
  void Finish();

  bool Asked() const noexcept { return asked_; }

 private:
  std::int64_t startTime_ = 0;
  std::uint64_t received_ = 0;
  std::uint8_t storage_[1024];
  FillableBuffer sendBuffer_;
  BufferFiller filler_;
  ArrivalTimeWriter writer_;
  ArrivalTimeReceiver* active_ = nullptr;
  bool asked_ = false;
};
