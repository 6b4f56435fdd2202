// CopyToCursor: copies what fits, drops the rest, and ignores empty or
// reversed ranges.
#include "base/pipeline/copy_to_cursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(CopyToCursor, CopiesWhatFits) {
  const std::uint8_t source[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  struct Row {
    std::size_t room;
    std::size_t from;
    std::size_t to;
    const char* written;
  } rows[] = {
      {4, 0, 10, "0123"},        // the rest is dropped, the cursor is full
      {12, 0, 10, "0123456789"},
      {12, 3, 5, "34"},
      {12, 5, 5, ""},            // empty range
      {12, 7, 2, ""},            // reversed range
      {0, 0, 10, ""},            // no room
  };
  for (const Row& row : rows) {
    std::uint8_t buffer[12] = {};
    ByteCursor out{buffer, buffer + row.room};
    ByteCursor& returned = CopyToCursor(out, source + row.from, source + row.to);
    EXPECT_EQ(&returned, &out);
    EXPECT_EQ(std::string(buffer, out.position), row.written) << row.room << " " << row.from;
    EXPECT_EQ(out.end, buffer + row.room);
  }
  std::uint8_t buffer[4] = {};
  ByteCursor out{buffer, buffer + 4};
  CopyToCursor(out, source, source + 10);
  EXPECT_TRUE(out.IsFull());
}

}  // namespace
