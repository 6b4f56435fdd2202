/*
 * Checks the stages that sit between a source and its final target: receivers that store into a
 * string, vector or fixed buffer, one that filters on the way, one that copies to two targets, and
 * one that hands bytes on as text. Each is attached to its target first and then driven through
 * Begin, Receive and End, mostly by ReceiveData. The tests fix what happens when a stage is used
 * for a second stream, when the output is full, and when a filter still holds data at the end.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/pipeline/ascii_case_filters.h"
#include "base/pipeline/buffer_filler.h"
#include "base/pipeline/data_filter.h"
#include "base/pipeline/data_filterer.h"
#include "base/pipeline/data_pumps.h"
#include "base/pipeline/data_tee.h"
#include "base/pipeline/string_receiver.h"
#include "base/pipeline/text_encoding_data_labeller.h"
#include "base/pipeline/vector_appender.h"
#include "tests/base/pipeline/pipeline_test_support.h"

namespace {

using Events = std::vector<std::string>;

// Consumes everything and writes it only at Finish, as much as fits per call.
class HoldingFilter : public DataFilter {
 public:
  // Takes all the input without touching the output, so a caller sees progress on the input side
  // and zero bytes written.
  void Filter(ConstByteCursor& in, ByteCursor&) override {
    held_.append(reinterpret_cast<const char*>(in.position), in.Remaining());
    in.position = in.end;
  }
  // False while bytes are held, which tells the caller that another Finish is needed.
  bool IsIdle() const override { return held_.empty(); }
  void Finish(ByteCursor& out) override {
    std::string_view rest = held_;
    ConstByteCursor in{BytesOf(rest), EndOf(rest)};
    FillFrom(out, in);
    // FillFrom has moved in.position past what fitted, and exactly that prefix is removed. The
    // erase must come last, because rest and in point into held_.
    held_.erase(0, in.position - BytesOf(rest));
  }

 private:
  std::string held_;
};

// The two differ on a second stream: the string is replaced each time ("old", then "first", then
// "second"), while the vector keeps what it had and grows behind the '>'.
TEST(StringReceiverAndVectorAppender, UsedTwice) {
  const std::string first = "first", second = "second";

  std::string text = "old";
  StringReceiver strings;
  SetReceiver(strings, &text);
  ReceiveData(strings, BytesOf(first), EndOf(first));
  ReceiveData(strings, BytesOf(second), EndOf(second));
  EXPECT_EQ(text, "second");

  std::vector<std::uint8_t> bytes{'>'};
  VectorAppender vectors;
  ReceiveData(SetReceiver(vectors, &bytes), BytesOf(first), EndOf(first));
  ReceiveData(SetReceiver(vectors, &bytes), BytesOf(second), EndOf(second));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), ">firstsecond");
}

// The working buffer holds 1024 bytes, so 2500 bytes leave as 1024 + 1024 + 452.
TEST(DataFilterer, WorksThroughTheStackBuffer) {
  const std::string input(2500, 'A');

  RecordingReceiver lowered;
  FilterData(BytesOf(input), EndOf(input), lowered, Ascii::CaseLoweringFilter::Instance());
  EXPECT_EQ(lowered.events, (Events{"Begin", "Receive 1024", "Receive 1024", "Receive 452", "End"}));
  EXPECT_EQ(lowered.bytes, std::string(2500, 'a'));

  // Pending state is flushed at End, one fresh buffer per Finish.
  HoldingFilter holding;
  RecordingReceiver flushed;
  DataFilterer filterer;
  filterer.Attach(flushed, holding);
  filterer.Begin();
  filterer.Receive(BytesOf(input), BytesOf(input) + 1000);
  filterer.Receive(BytesOf(input), BytesOf(input));  // an empty chunk: no call at all
  filterer.Receive(BytesOf(input) + 1000, EndOf(input));
  filterer.End();
  // The two non-empty chunks each give a "Receive 0", as the filter swallowed them, and the empty
  // chunk gives none. End then drains the held 2500 bytes in three Finish calls before it passes
  // End on.
  EXPECT_EQ(flushed.events, (Events{"Begin", "Receive 0", "Receive 0", "Receive 1024",
                                    "Receive 1024", "Receive 452", "End"}));
  EXPECT_EQ(flushed.bytes, input);
}

TEST(BufferFiller, NeedsABufferAndAFilter) {
  std::uint8_t storage[8];
  FillableBuffer buffer(storage, storage + sizeof storage);
  const std::string data = "x";

  BufferFiller withoutFilter;
  withoutFilter.Attach(buffer, DataFilter::Identity());
  withoutFilter.End();  // forgets both
  // Begin without an attachment does not throw; the error appears at the first Receive.
  withoutFilter.Begin();
  EXPECT_THROW(withoutFilter.Receive(BytesOf(data), EndOf(data)), NullBufferFiller);

  BufferFiller fresh;
  fresh.Begin();
  EXPECT_THROW(fresh.Receive(BytesOf(data), EndOf(data)), NullBufferFiller);
}

// What does not fit is dropped without an error; each stream starts over at
// the buffer's start.
TEST(BufferFiller, KeepsWhatFitsAndDropsTheRest) {
  // The 8 bytes take all of "ABCDEF" and the "GH" of the second chunk; "XY" finds the buffer full
  // and vanishes entirely. The filler must still accept these calls.
  std::uint8_t storage[8];
  FillableBuffer buffer(storage, storage + sizeof storage);
  BufferFiller filler;
  const std::string first = "ABCDEF", second = "GHIJKL", third = "XY";

  filler.Attach(buffer, Ascii::CaseLoweringFilter::Instance());
  filler.Begin();
  filler.Receive(BytesOf(first), EndOf(first));
  filler.Receive(BytesOf(second), EndOf(second));
  filler.Receive(BytesOf(third), EndOf(third));
  filler.End();
  EXPECT_EQ(std::string(buffer.start, buffer.position), "abcdefgh");

  // Attached anew because End forgot the buffer and the filter. The result is "XY" alone, so the
  // position went back to the start and the old bytes no longer count.
  filler.Attach(buffer, DataFilter::Identity());
  ReceiveData(filler, BytesOf(third), EndOf(third));
  EXPECT_EQ(std::string(buffer.start, buffer.position), "XY");
}

TEST(DataTee2, FirstThenSecond) {
  // Both loggers write to one shared list, which makes the order between the two receivers
  // visible; separate lists would show only the order within each.
  struct Logger : DataReceiver {
    Logger(Events& log, std::string name) : log(log), name(std::move(name)) {}
    void Begin() override { log.push_back(name + " Begin"); }
    void Receive(const std::uint8_t* b, const std::uint8_t* e) override {
      log.push_back(name + " " + std::string(b, e));
    }
    void End() override { log.push_back(name + " End"); }
    Events& log;
    std::string name;
  };
  Events log;
  Logger one(log, "1"), two(log, "2");
  DataTee2 tee(one, two);
  const std::string data = "ab";
  ReceiveData(tee, BytesOf(data), EndOf(data));
  EXPECT_EQ(log, (Events{"1 Begin", "2 Begin", "1 ab", "2 ab", "1 End", "2 End"}));
}

TEST(TextEncodingDataLabeller, PassesBytesAndSizeHint) {
  struct Recorder : UTextReceiver<UTF8> {
    void Begin(std::uint32_t hint) override { events.push_back("Begin " + std::to_string(hint)); }
    void Receive(const char* b, const char* e) override { events.push_back(std::string(b, e)); }
    void End() override { events.push_back("End"); }
    Events events;
  } recorder;
  // The hint is handed to Begin as given, although 7 is not the length of the 3 bytes that follow.
  // The byte 0xFF cannot occur in UTF-8 and still arrives unchanged, so the labeller does not
  // validate.
  TextEncodingDataLabeller<UTF8> labeller(&recorder, 7);
  const std::string data = "\xC3\xA9\xFF";
  ReceiveData(labeller, BytesOf(data), EndOf(data));
  EXPECT_EQ(recorder.events, (Events{"Begin 7", data, "End"}));
}

}  // namespace
