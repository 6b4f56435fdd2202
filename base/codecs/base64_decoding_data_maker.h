// Base64DecodingDataMaker: a LineReceiver that decodes the Base64 text of the
// lines it receives into a DataReceiver; line ends carry no data. It serves
// readers of line-oriented messages whose bodies are Base64.
#pragma once

#include <cstdint>

#include "base/codecs/base64_decoder.h"
#include "base/pipeline/data_receiver.h"
#include "base/pipeline/line_receiver.h"

class Base64DecodingDataMaker : public LineReceiver {
 public:
  Base64DecodingDataMaker() noexcept = default;

  // The receiver of the decoded bytes; set before Begin.
  Base64DecodingDataMaker& SetReceiver(DataReceiver* target) noexcept {
    target_ = target;
    return *this;
  }

  // Resets the decoder, then begins the target.
  void Begin(std::uint64_t offset) override;
  // Decodes the piece through an 80-byte buffer, passing on each buffer's
  // bytes.
  void Receive(const char* begin, const char* end) override;
  // Nothing: line ends carry no data.
  void EndLine(std::uint64_t from, std::uint64_t to) override;
  // Ends the target.
  void End(std::uint64_t total) override;

 private:
  Base64Decoder decoder_;
  DataReceiver* target_ = nullptr;
};
