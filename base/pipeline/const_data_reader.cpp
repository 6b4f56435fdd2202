/*
 * Serves reads from a fixed byte range by moving position_ from start_ towards end_, without
 * changing the bytes.
 */
#include "base/pipeline/const_data_reader.h"

#include <cstring>

void ConstDataReader::Rewind() { position_ = start_; }

bool ConstDataReader::AtEnd() { return !(position_ < end_); }

std::uint64_t ConstDataReader::Remaining() const noexcept {
  return position_ < end_ ? static_cast<std::uint64_t>(end_ - position_) : 0;
}

DataReader& ConstDataReader::ReadFully(std::uint8_t* begin, std::uint8_t* end) {
  std::uint64_t wanted = begin < end ? static_cast<std::uint64_t>(end - begin) : 0;
  // Testing before the copy leaves both the position and the target range untouched on failure.
  if (Remaining() < wanted) throw NoMoreData();
  // An empty range may hold null pointers, which memcpy must not be given even for a length of 0.
  if (wanted != 0) std::memcpy(begin, position_, wanted);
  position_ += wanted;
  return *this;
}

void ConstDataReader::Read(ByteCursor& out) {
  ConstByteCursor in{position_, end_};
  DrainInto(in, out);
  position_ = in.position;
}
