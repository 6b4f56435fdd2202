/*
 * Widens US-ASCII bytes to the target's unit type and hands them on in batches. The buffer lives
 * within one Receive call, so nothing is pending when End runs.
 */
#include "base/charsets/stream_transcoder.h"

#include "base/errors/charset_conversion_result.h"

template <class To>
void StreamTranscoder<To, USAscii>::Begin(std::uint32_t) {
  target_->Begin(0);
}

template <class To>
void StreamTranscoder<To, USAscii>::Receive(const char* begin, const char* end) {
  using Buffering = stream_transcoder_detail::Buffering<To>;
  using Unit = typename To::Unit;
  if (begin == end) return;
  Unit buffer[Buffering::kUnits];
  std::size_t used = 0;
  for (const char* p = begin; p != end; ++p) {
    // Tested before the store, so the next unit has room: the UTF-8 buffer is passed on at 4093
    // units, when 3 are left.
    if (Buffering::kUnits - used < Buffering::kReserve) {
      target_->Receive(buffer, buffer + used);
      used = 0;
    }
    auto byte = static_cast<unsigned char>(*p);
    if (byte >= 0x80) throw InvalidTextEncoding();
    buffer[used++] = static_cast<Unit>(byte);
  }
  if (used != 0) target_->Receive(buffer, buffer + used);
}

template <class To>
void StreamTranscoder<To, USAscii>::End() {
  target_->End();
}

template class StreamTranscoder<UTF8, USAscii>;
template class StreamTranscoder<UTF16, USAscii>;
