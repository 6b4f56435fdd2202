/*
 * Provides the stateless defaults, which make a plain DataFilter usable as the identity filter.
 */
#include "base/pipeline/data_filter.h"

void DataFilter::Filter(ConstByteCursor& in, ByteCursor& out) { FillFrom(out, in); }

bool DataFilter::IsIdle() const { return true; }

void DataFilter::Finish(ByteCursor&) {}

void DataFilter::FilterRange(const std::uint8_t* begin, const std::uint8_t* end,
                             ByteCursor& out) {
  if (!(begin < end)) return;
  ConstByteCursor in{begin, end};
  // This call is virtual, so a derived filter's state carries over from one range to the next.
  Filter(in, out);
}

DataFilter& DataFilter::Identity() {
  static DataFilter instance;
  return instance;
}
