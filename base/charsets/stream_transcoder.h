// StreamTranscoder<To, USAscii>: a US-ASCII text receiver that passes its
// text on to a UTF-8 or UTF-16 receiver.
//
// The units go through a fixed local buffer (4096 bytes for UTF-8, 2048
// units for UTF-16) that is handed on whenever it has too little room left
// for one more character (fewer than 4 bytes, fewer than 2 units), so the
// target sees large pieces whatever the caller's chunking. A byte of 0x80 or
// above throws InvalidTextEncoding; what that Receive call had buffered is
// then dropped, so the target holds only whole earlier buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/strings/text_encodings.h"
#include "base/strings/utext_receiver.h"

// The common base of the transcoders; it has neither data nor code.
template <class To, class From>
class GenericTranscoder {};

template <class To, class From>
class StreamTranscoder;

namespace stream_transcoder_detail {

// Buffer size and the room one character may need, per target encoding.
template <class To>
struct Buffering;
template <>
struct Buffering<UTF8> {
  static constexpr std::size_t kUnits = 4096;
  static constexpr std::size_t kReserve = 4;
};
template <>
struct Buffering<UTF16> {
  static constexpr std::size_t kUnits = 2048;
  static constexpr std::size_t kReserve = 2;
};

}  // namespace stream_transcoder_detail

template <class To>
class StreamTranscoder<To, USAscii> : public GenericTranscoder<To, USAscii>,
                                      public UTextReceiver<USAscii> {
 public:
  explicit StreamTranscoder(UTextReceiver<To>& target) noexcept : target_(&target) {}

  // Begins the target's text; the target keeps its own size hint.
  void Begin(std::uint32_t sizeHint) override;
  void Receive(const char* begin, const char* end) override;
  void End() override;

 private:
  UTextReceiver<To>* target_;
};

extern template class StreamTranscoder<UTF8, USAscii>;
extern template class StreamTranscoder<UTF16, USAscii>;
