// The stages behind the HTTP client's progress reports, header folding and
// arrival times, and the byte buffer and big-endian writer they use.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/log/requirement_failure.h"
#include "base/numerals/overflow_checks.h"
#include "base/pipeline/arrival_time_writer.h"
#include "base/pipeline/byte_buffer.h"
#include "base/pipeline/data_pumps.h"
#include "base/pipeline/header_line_writer.h"
#include "base/pipeline/line_flattener.h"
#include "base/pipeline/line_maker.h"
#include "base/pipeline/progress_making_data_receiver.h"
#include "base/pipeline/write_uint32_big_endian.h"
#include "tests/base/pipeline/pipeline_test_support.h"

namespace {

using Events = std::vector<std::string>;

struct ProgressLog : ProgressReceiver {
  void Progress(double fraction) override { reports.push_back(fraction); }
  std::vector<double> reports;
};

TEST(ProgressMakingDataReceiver, ForwardsAndReportsTheFraction) {
  RecordingReceiver target;
  ProgressLog progress;
  ProgressMakingDataReceiver stage;
  stage.Attach(target, progress, 200);
  const std::string chunk(100, 'x');
  for (int stream = 0; stream != 2; ++stream) {  // Begin starts the count again
    progress.reports.clear();
    target = RecordingReceiver();
    stage.Begin();
    stage.Receive(BytesOf(chunk), EndOf(chunk));
    stage.Receive(BytesOf(chunk), EndOf(chunk));
    stage.End();
    EXPECT_EQ(progress.reports, (std::vector<double>{0.0, 0.5, 1.0}));  // none at End
    EXPECT_EQ(target.events, (Events{"Begin", "Receive 100", "Receive 100", "End"}));
  }
}

// An expected total of 0 gives the quotient as it is: NaN while nothing has
// arrived, infinity after.
TEST(ProgressMakingDataReceiver, UnknownTotal) {
  RecordingReceiver target;
  ProgressLog progress;
  ProgressMakingDataReceiver stage;
  stage.Attach(target, progress, 0);
  const std::string chunk = "abc";
  stage.Begin();
  stage.Receive(BytesOf(chunk), BytesOf(chunk));
  stage.Receive(BytesOf(chunk), EndOf(chunk));
  ASSERT_EQ(progress.reports.size(), 3u);
  EXPECT_EQ(progress.reports[0], 0.0);
  EXPECT_TRUE(std::isnan(progress.reports[1]));
  EXPECT_EQ(progress.reports[2], std::numeric_limits<double>::infinity());
}

// A header value runs through a LineMaker, the writer and a LineFlattener
// with CR LF: every line end becomes CR LF TAB, and the flattener's target
// sees neither Begin nor End.
TEST(HeaderLineWriter, FoldsLinesWithATab) {
  struct Row {
    std::string value, folded;
  } rows[] = {
      {"one line", "one line"},
      {"a\nb", "a\r\n\tb"},
      {"a\r\nb\r\n", "a\r\n\tb\r\n\t"},
      {"a\r\rb", "a\r\n\t\r\n\tb"},
      {"", ""},
  };
  const std::string separator = "\r\n";
  for (const Row& row : rows) {
    RecordingReceiver target;
    LineFlattener flattener;
    flattener.Attach(BytesOf(separator), EndOf(separator), &target);
    HeaderLineWriter writer(&flattener);
    LineMaker maker;
    maker.SetReceiver(&writer);
    ReceiveData(maker, BytesOf(row.value), EndOf(row.value));
    EXPECT_EQ(target.bytes, row.folded) << testing::PrintToString(row.value);
    for (const std::string& event : target.events) {
      EXPECT_EQ(event.rfind("Receive", 0), 0u) << event;
    }
  }
}

TEST(ArrivalTimeWriter, RecordsInOrderArrivals) {
  RecordingReceiver target;
  ArrivalTimeWriter writer(&target);
  writer.Start();
  writer.Arrived(0, 16, 5);
  writer.Arrived(7, 4, 9);  // not at the expected offset: ignored
  writer.Arrived(16, 2, 300);
  writer.Finish();
  EXPECT_EQ(target.bytes, std::string("\x00"
                                      "\x00\x00\x00\x10\x00\x00\x00\x05"
                                      "\x00\x00\x00\x02\x00\x00\x01\x2c",
                                      17));
  EXPECT_EQ(target.events, (Events{"Begin", "Receive 1", "Receive 8", "Receive 8", "End"}));
}

// Counts and times keep their low 32 bits; the expected offset grows by the
// whole 64-bit count; Start expects offset 0 again.
TEST(ArrivalTimeWriter, WritesLow32BitsAndCountsIn64) {
  RecordingReceiver target;
  ArrivalTimeWriter writer(&target);
  const std::uint64_t big = (std::uint64_t{1} << 32) + 5;
  writer.Start();
  writer.Arrived(0, big, -1);
  writer.Arrived(5, 1, 1);  // the low 32 bits of the offset are not enough
  writer.Arrived(big, 1, (std::int64_t{7} << 32) | 2);
  writer.Start();
  writer.Arrived(0, 3, 4);
  EXPECT_EQ(target.bytes, std::string("\x00"
                                      "\x00\x00\x00\x05\xff\xff\xff\xff"
                                      "\x00\x00\x00\x01\x00\x00\x00\x02"
                                      "\x00"
                                      "\x00\x00\x00\x03\x00\x00\x00\x04",
                                      26));
}

TEST(WriteUInt32BigEndian, NeedsFourBytesOfRoom) {
  std::uint8_t storage[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  ByteCursor three{storage, storage + 3};
  EXPECT_THROW(WriteUInt32BigEndian(three, 258), DataTooSmall);
  EXPECT_EQ(three.position, storage);
  EXPECT_EQ(storage[0], 0xAA);

  ByteCursor four{storage, storage + 4};
  EXPECT_EQ(&WriteUInt32BigEndian(four, 258), &four);
  EXPECT_EQ(std::vector<std::uint8_t>(storage, storage + 4),
            (std::vector<std::uint8_t>{0x00, 0x00, 0x01, 0x02}));
  EXPECT_TRUE(four.IsFull());
}

void Append(ByteBuffer& buffer, std::string_view bytes) {
  buffer.Reserve(buffer.Size() + bytes.size());
  ConstByteCursor in{BytesOf(bytes), EndOf(bytes)};
  FillFrom(buffer.WriteCursor(), in);
}

std::string Contents(const ByteBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

TEST(ByteBuffer, GrowsToAtLeastTwiceItsCapacity) {
  std::uint8_t storage[16];
  ByteBuffer buffer(storage, storage + sizeof storage);
  Append(buffer, "0123456789");
  EXPECT_EQ(buffer.Data(), storage);

  buffer.Reserve(16);  // fits: nothing changes
  EXPECT_TRUE(buffer.OnOwnerStorage());
  buffer.Reserve(20);
  EXPECT_EQ(buffer.Capacity(), 32u);
  EXPECT_FALSE(buffer.OnOwnerStorage());
  EXPECT_EQ(Contents(buffer), "0123456789");
  buffer.Reserve(100);
  EXPECT_EQ(buffer.Capacity(), 100u);
  EXPECT_EQ(Contents(buffer), "0123456789");
  EXPECT_EQ(buffer.WriteCursor().Room(), 90u);

  Append(buffer, std::string(200, 'x'));
  EXPECT_EQ(buffer.Capacity(), 210u);
  EXPECT_EQ(Contents(buffer), "0123456789" + std::string(200, 'x'));

  // A capacity beyond the storage given at construction is a heap block of
  // exactly that size.
  ByteBuffer sized(storage, storage + sizeof storage, 40);
  EXPECT_EQ(sized.Capacity(), 40u);
  EXPECT_FALSE(sized.OnOwnerStorage());
  ByteBuffer small(storage, storage + sizeof storage, 8);
  EXPECT_EQ(small.Capacity(), 16u);
  EXPECT_TRUE(small.OnOwnerStorage());
}

// Blocks of several megabytes, which the heap keeps apart from its arena:
// each growth keeps what the buffer holds, also after bytes left its front.
TEST(ByteBuffer, KeepsItsDataWhenALargeBlockGrows) {
  std::uint8_t storage[16];
  ByteBuffer buffer(storage, storage + sizeof storage);
  std::string expected;
  for (int round = 0; round < 4; ++round) {
    std::string piece(1536 * 1024, '\0');
    for (std::size_t i = 0; i < piece.size(); ++i) {
      piece[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(round)) >> 3);
    }
    Append(buffer, piece);
    expected += piece;
    buffer.Consume(1000);
    expected.erase(0, 1000);
    ASSERT_TRUE(Contents(buffer) == expected) << "round " << round;
  }
  EXPECT_GE(buffer.Capacity(), expected.size());
}

TEST(ByteBuffer, ConsumeRemovesFromTheFront) {
  std::uint8_t storage[8];
  ByteBuffer buffer(storage, storage + sizeof storage);
  Append(buffer, "abcdef");
  buffer.Consume(0);
  EXPECT_EQ(Contents(buffer), "abcdef");
  buffer.Consume(2);
  EXPECT_EQ(Contents(buffer), "cdef");
  EXPECT_EQ(buffer.Data(), storage);
  EXPECT_EQ(buffer.WriteCursor().Room(), 4u);
  EXPECT_THROW(buffer.Consume(5), RequirementFailure);  // more than it holds
  EXPECT_EQ(Contents(buffer), "cdef");
  buffer.Consume(4);
  EXPECT_EQ(buffer.Size(), 0u);
}

}  // namespace
