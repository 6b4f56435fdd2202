/*
 * Moves bytes from readers and plain ranges into receivers, filters and strings, and compares both
 * the bytes and the exact sequence of calls that arrive. TransferData pulls from a reader through
 * a fixed buffer and ReceiveData pushes a range as one chunk, each framed by one Begin and one
 * End. ReadFully and ReadText are the pulling side without a receiver. Chunk limits on the test
 * reader force short reads, so the loops have to cope with less than they asked for.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/pipeline/data_filter.h"
#include "base/pipeline/data_pumps.h"
#include "base/pipeline/ignore_receivers.h"
#include "tests/base/pipeline/pipeline_test_support.h"

namespace {

using Events = std::vector<std::string>;

// The bytes repeat after 251 positions, a length that does not divide 4096, so a chunk that is
// repeated, skipped or swapped changes the data. Zero bytes occur too, which would expose code
// that stops at a terminator.
std::string Pattern(std::size_t size) {
  std::string data;
  for (std::size_t i = 0; i != size; ++i) data += static_cast<char>(i * 7 % 251);
  return data;
}

// At most 4096 bytes go out at a time: 10000 is 4096 + 4096 + 1808. A short read is passed on as
// it is and not collected into a full buffer, so 5 bytes from a reader limited to 2 arrive as 2, 2
// and 1.
TEST(TransferData, ChunksOfTheStackBuffer) {
  struct Row {
    std::size_t size, maxChunk;
    Events events;
  } rows[] = {
      {10000, 1 << 20, {"Begin", "Receive 4096", "Receive 4096", "Receive 1808", "End"}},
      {4096, 1 << 20, {"Begin", "Receive 4096", "End"}},
      {5, 2, {"Begin", "Receive 2", "Receive 2", "Receive 1", "End"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    ChunkedReader reader(Pattern(row.size), row.maxChunk);
    RecordingReceiver receiver;
    TransferData(reader, receiver);
    EXPECT_EQ(receiver.events, row.events);
    EXPECT_EQ(receiver.bytes, Pattern(row.size));
  }

  RecordingReceiver empty;
  TransferData(EmptyDataReader::Instance(), empty);
  EXPECT_EQ(empty.events, (Events{"Begin", "End"}));
}

// A reader that has more but reads nothing this time still gives a Receive.
TEST(TransferData, ReceivesAnEmptyReadToo) {
  class StutteringReader : public ChunkedReader {
   public:
    StutteringReader() : ChunkedReader("xy", 1) {}
    void Read(ByteCursor& out) override {
      // The flag flips before the test, so the first call reads nothing, the second reads one
      // byte, and so on. The transfer must therefore end on the reader having no more, not on an
      // empty read.
      stutter_ = !stutter_;
      if (!stutter_) ChunkedReader::Read(out);
    }

   private:
    bool stutter_ = false;
  } reader;
  RecordingReceiver receiver;
  TransferData(reader, receiver);
  EXPECT_EQ(receiver.events,
            (Events{"Begin", "Receive 0", "Receive 1", "Receive 0", "Receive 1", "End"}));
}

TEST(DataReader, ReadFully) {
  struct Row {
    std::size_t available, requested, maxChunk;
    bool throws;
  } rows[] = {
      {9, 10, 4, true},     // 9 bytes copied, then NoMoreData
      {0, 1, 4, true},
      {10, 10, 3, false},
      {20, 10, 4, false},   // returns once full; the rest stays to be read
      {0, 0, 4, false},     // an empty range always succeeds
      {5, 0, 4, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.available << " of " << row.requested);
    const std::string data = Pattern(row.available);
    ChunkedReader reader(data, row.maxChunk);
    // One extra byte filled with 0xAA guards the end of the requested range.
    std::vector<std::uint8_t> buffer(row.requested + 1, 0xAA);
    if (row.throws) {
      EXPECT_THROW(reader.ReadFully(buffer.data(), buffer.data() + row.requested), NoMoreData);
    } else {
      EXPECT_EQ(&reader.ReadFully(buffer.data(), buffer.data() + row.requested), &reader);
    }
    // The bytes read before a throw stay in the buffer and count as consumed: with 9 of 10
    // available, 9 are copied, the tenth place keeps 0xAA and the offset is 9.
    std::size_t copied = std::min(row.available, row.requested);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + copied), data.substr(0, copied));
    EXPECT_EQ(buffer[copied], 0xAA);
    EXPECT_EQ(reader.Offset(), copied);
  }

  std::uint8_t byte = 0;
  EXPECT_NO_THROW(EmptyDataReader::Instance().ReadFully(&byte, &byte));
  EXPECT_THROW(EmptyDataReader::Instance().ReadFully(&byte, &byte + 1), NoMoreData);
}

TEST(FilterData, EmptyRangeGivesBeginAndEndOnly) {
  DataFilter identity;
  RecordingReceiver receiver;
  // Two null pointers form a valid empty range, here and for FilterToString below.
  const std::uint8_t* nothing = nullptr;
  FilterData(nothing, nothing, receiver, identity);
  EXPECT_EQ(receiver.events, (Events{"Begin", "End"}));

  std::string text = "abc";
  EXPECT_EQ(FilterToString(BytesOf(text), EndOf(text), DataFilter::Identity()), "abc");
  EXPECT_EQ(FilterToString(nothing, nothing, DataFilter::Identity()), "");
}

TEST(ReceiveData, OneChunk) {
  std::string text = "hello";
  RecordingReceiver receiver;
  ReceiveData(receiver, BytesOf(text), EndOf(text));
  EXPECT_EQ(receiver.events, (Events{"Begin", "Receive 5", "End"}));
}

TEST(ReadText, AllBytesUnchanged) {
  // Not validated: a lone 0xFF passes; longer than the builder's hint.
  std::string data = "caf\xC3\xA9 \xFF" + Pattern(1000);
  // 1007 bytes in reads of at most 300 take at least four reads, so the text has to grow across
  // them.
  ChunkedReader reader(data, 300);
  AutoUString<UTF8> text = ReadText(reader);
  EXPECT_EQ(std::string(text.begin(), text.end()), data);

  AutoUString<UTF8> empty = ReadText(EmptyDataReader::Instance());
  EXPECT_EQ(empty.Length(), 0u);
}

}  // namespace
