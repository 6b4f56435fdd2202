/*
 * Serialises arrival notices into target_, using expected_ to admit only chunks that continue the
 * recorded ones. Start must come before the first Arrived, since it resets expected_ and begins
 * the target, which must be set by then.
 */
#include "base/pipeline/arrival_time_writer.h"

#include "base/pipeline/write_uint32_big_endian.h"

void ArrivalTimeWriter::Start() {
  expected_ = 0;
  target_->Begin();
  static constexpr std::uint8_t kHeader = 0x00;
  target_->Receive(&kHeader, &kHeader + 1);
}

void ArrivalTimeWriter::Arrived(std::uint64_t offset, std::uint64_t count, std::int64_t elapsed) {
  if (offset != expected_) return;
  std::uint8_t record[8];
  ByteCursor out{record, record + sizeof record};
  WriteUInt32BigEndian(out, static_cast<std::uint32_t>(count));
  WriteUInt32BigEndian(out, static_cast<std::uint32_t>(static_cast<std::uint64_t>(elapsed)));
  target_->Receive(record, out.position);
  // The full 64-bit count is added, though the record holds only its low 32 bits, so later offsets
  // still match.
  expected_ += count;
}

void ArrivalTimeWriter::Finish() { target_->End(); }
