/*
 * Runs all pieces through one decoder whose pending bits outlive each Receive, so a Base64 group
 * may be split across pieces or lines.
 */
#include "base/codecs/base64_decoding_data_maker.h"

namespace {
constexpr unsigned kBufferSize = 80;
}  // namespace

void Base64DecodingDataMaker::Begin(std::uint64_t) {
  decoder_.Reset();
  target_->Begin();
}

void Base64DecodingDataMaker::Receive(const char* begin, const char* end) {
  ConstByteCursor in{reinterpret_cast<const std::uint8_t*>(begin),
                     reinterpret_cast<const std::uint8_t*>(end)};
  // Filter also stops at a full buffer: 200 alphabet characters after Begin make 150 bytes, passed
  // on as 80 and 70.
  while (!in.IsExhausted()) {
    std::uint8_t buffer[kBufferSize];
    ByteCursor out{buffer, buffer + kBufferSize};
    decoder_.Filter(in, out);
    target_->Receive(buffer, out.position);
  }
}

void Base64DecodingDataMaker::EndLine(std::uint64_t, std::uint64_t) {}

void Base64DecodingDataMaker::End(std::uint64_t) { target_->End(); }
