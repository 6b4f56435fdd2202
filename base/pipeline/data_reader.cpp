/*
 * Loops over partial reads until the range is full or the data ends.
 */
#include "base/pipeline/data_reader.h"

DataReader& DataReader::ReadFully(std::uint8_t* begin, std::uint8_t* end) {
  ByteCursor cursor{begin, end};
  while (HasMore()) {
    if (cursor.IsFull()) return *this;
    Read(cursor);
  }
  if (!cursor.IsFull()) throw NoMoreData();
  return *this;
}
