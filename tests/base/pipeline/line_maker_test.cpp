/*
 * Splits a byte stream into lines at CR, LF and CR LF and checks that the result does not depend
 * on how the stream was cut into chunks. LineMaker is given a receiver, then fed through Begin,
 * Receive and End, and reports text pieces and terminators with their byte offsets in the whole
 * stream. Different receivers look at the same events: one records them as text, one rebuilds the
 * lines, one only counts, and LineFlattener writes the lines out again with a single separator.
 */
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/pipeline/data_pumps.h"
#include "base/pipeline/line_flattener.h"
#include "base/pipeline/line_maker.h"
#include "base/pipeline/string_receiver.h"
#include "tests/base/pipeline/pipeline_test_support.h"

namespace {

using Events = std::vector<std::string>;

// Records line events as text: "Begin 0", "Receive ab", "EndLine 1 3", "End 4".
class LineRecorder : public LineReceiver {
 public:
  void Begin(std::uint64_t offset) override { events.push_back("Begin " + std::to_string(offset)); }
  void Receive(const char* begin, const char* end) override {
    events.push_back("Receive " + std::string(begin, end));
  }
  void EndLine(std::uint64_t from, std::uint64_t to) override {
    events.push_back("EndLine " + std::to_string(from) + " " + std::to_string(to));
  }
  void End(std::uint64_t total) override { events.push_back("End " + std::to_string(total)); }

  Events events;
};

// Feeds the chunks as one stream and returns the events.
Events LinesOf(const std::vector<std::string>& chunks) {
  LineRecorder recorder;
  LineMaker maker;
  // The receiver is set before Begin, because Begin already reports to it.
  maker.SetReceiver(&recorder);
  maker.Begin();
  for (const std::string& chunk : chunks) maker.Receive(BytesOf(chunk), EndOf(chunk));
  maker.End();
  return recorder.events;
}

// EndLine gives the start and end offset of the terminator, so in "a\r\nb" it is 1 to 3 and the
// total is 4. A CR at the end of a chunk cannot be reported yet, as an LF may follow; the next
// byte or End settles it, and an empty chunk does not. In the last row the second CR shows that
// the first stands alone (0 to 1), and the LF then completes the second (1 to 3).
TEST(LineMaker, Events) {
  struct Row {
    std::vector<std::string> chunks;
    Events events;
  } rows[] = {
      {{}, {"Begin 0", "End 0"}},
      {{"", ""}, {"Begin 0", "End 0"}},
      {{"a\r\nb"}, {"Begin 0", "Receive a", "EndLine 1 3", "Receive b", "End 4"}},
      // A CR LF split between chunks is one terminator.
      {{"a\r", "\nb"}, {"Begin 0", "Receive a", "EndLine 1 3", "Receive b", "End 4"}},
      {{"a\r", "", "\nb"}, {"Begin 0", "Receive a", "EndLine 1 3", "Receive b", "End 4"}},
      {{"a\n\rb"}, {"Begin 0", "Receive a", "EndLine 1 2", "EndLine 2 3", "Receive b", "End 4"}},
      {{"a\r"}, {"Begin 0", "Receive a", "EndLine 1 2", "End 2"}},
      {{"ab", "cd\n"}, {"Begin 0", "Receive ab", "Receive cd", "EndLine 4 5", "End 5"}},
      {{"\n\n"}, {"Begin 0", "EndLine 0 1", "EndLine 1 2", "End 2"}},
      {{"\r\r"}, {"Begin 0", "EndLine 0 1", "EndLine 1 2", "End 2"}},
      {{"\r", "\r", "\n"}, {"Begin 0", "EndLine 0 1", "EndLine 1 3", "End 3"}},
  };
  for (const Row& row : rows) {
    // Text is not joined across chunks: "ab" and "cd" stay two Receive calls within one line, so a
    // receiver must collect the pieces until EndLine.
    EXPECT_EQ(LinesOf(row.chunks), row.events)
        << testing::PrintToString(row.chunks);
  }
}

// Begin starts a new stream: offsets from 0, and a terminator held from the
// previous stream is forgotten.
TEST(LineMaker, BeginStartsOver) {
  LineRecorder recorder;
  LineMaker maker;
  maker.SetReceiver(&recorder);
  const std::string first = "abc\r", second = "\nd";
  maker.Begin();
  maker.Receive(BytesOf(first), EndOf(first));
  // No End comes before this, so the CR at offset 3 is still held and its EndLine is never
  // reported. The LF that opens the second stream must then count as a line end of its own, 0 to
  // 1, and not as the second half of a CR LF.
  maker.Begin();
  maker.Receive(BytesOf(second), EndOf(second));
  maker.End();
  EXPECT_EQ(recorder.events, (Events{"Begin 0", "Receive abc", "Begin 0", "EndLine 0 1",
                                     "Receive d", "End 2"}));
}

// Rebuilds the lines, each with its terminator, from the events, checking
// that the events account for every byte in order.
class LineCollector : public LineReceiver {
 public:
  // Keeps a reference, so the input must outlive the collector.
  explicit LineCollector(const std::string& input) : input_(input) {}

  void Begin(std::uint64_t offset) override { EXPECT_EQ(offset, 0u); }
  void Receive(const char* begin, const char* end) override {
    EXPECT_LT(begin, end) << "an empty piece";
    current_.append(begin, end);
  }
  void EndLine(std::uint64_t from, std::uint64_t to) override {
    // The terminator must start right where the collected text stops. For "a\r\nb", current_ is
    // "a" and done_ is 0, so from is 1; afterwards done_ is 3, the start of the next line. A lost
    // or doubled byte breaks this equation at the next line end.
    EXPECT_EQ(from, done_ + current_.size());
    // The events carry offsets but not the terminator's bytes, so these are taken from the input.
    std::string terminator = input_.substr(from, to - from);
    EXPECT_TRUE(terminator == "\r" || terminator == "\n" || terminator == "\r\n") << from;
    lines.push_back(current_ + terminator);
    done_ = to;
    current_.clear();
  }
  void End(std::uint64_t total) override {
    // A last line without a terminator gets no EndLine, so it is added here. Input that ends with
    // a terminator adds no empty line after it.
    if (!current_.empty()) lines.push_back(current_);
    EXPECT_EQ(total, input_.size());
  }

  std::vector<std::string> lines;

 private:
  const std::string& input_;
  std::string current_;
  std::uint64_t done_ = 0;
};

// The lines equal Python's bytes.splitlines(keepends=True), whatever the
// chunks. (bytes.splitlines knows exactly the terminators CR, LF and CR LF.)
TEST(LineMaker, MatchesPythonSplitlinesUnderRandomChunking) {
  struct Row {
    std::string input;
    std::vector<std::size_t> lineLengths;  // of bytes.splitlines(keepends=True)
  } rows[] = {
      {"", {}},
      {"\r\n", {2}},
      {"\n\r", {1, 1}},
      {"\r\r\n\n", {1, 2, 1}},
      {"no terminator", {13}},
      {"a\rb\nc\r\nd\n\re", {2, 2, 3, 2, 1, 1}},
      {"\r\rxx\r\nyxxy\n\n\n\n\r\r\r\n\r\nx\rxy\n\n\n\rx\ny\r\r\rxx\r\n\rx\nx\r\r\n\n\rx\rx\rx\r\ny"
       "\ry\n\r\n",
       {1, 1, 4, 5, 1, 1, 1, 1, 1, 2, 2, 2, 3, 1, 1, 1, 2, 2, 1, 1, 4, 1, 2, 2, 2, 1, 1, 2, 2, 3, 2,
        2, 2}},
      {"\r\rxyx\n\r\r\n\rx\r\n\r\n\n\nxx\ny\ry\ryy\r\r\n\r\ny\r\rx\ryx\n\rxyx\r\n\n\r\r\r\n\n\r\r"
       "\nx\r\r\n\ry\ny\n\nyx\n\ny\r\ryy\r\n\ny\n\r\n\r\n\r\nyyx\nxy",
       {1, 1, 4, 1, 2, 1, 3, 2, 1, 1, 3, 2, 2, 3, 2, 2, 2, 1, 2, 3, 1, 5, 1, 1,
        1, 2, 1, 1, 2, 2, 2, 1, 2, 2, 1, 3, 1, 2, 1, 4, 1, 2, 2, 2, 2, 4, 2}},
      {"y\nxyx\n\r\ry\n\r\n\n\n\n\r\r\n\n\n\r\r\nyxxyy\nx\ny\n\r\n\nx\r\r\r\r\nyxy\rx\nx\r\n\n\r"
       "\r\n\r\r\rxyx\n\r\r\nyy\n\r\ry\r\nx\n\n\r\ry\r\r\ry\n\n\rxx\nyyxx\ry\n\n\ry\ryy\r\r\n\nx"
       "\r\r\n\n\ryy\r\r\r\r\r\r",
       {2, 4, 1, 1, 2, 2, 1, 1, 1, 1, 2, 1, 1, 1, 2, 6, 2, 2, 2, 1, 2, 1, 1,
        2, 4, 2, 3, 1, 1, 2, 1, 1, 1, 4, 1, 2, 3, 1, 1, 3, 2, 1, 1, 1, 2, 1,
        1, 2, 1, 1, 3, 5, 2, 1, 1, 2, 3, 2, 1, 2, 2, 1, 1, 3, 1, 1, 1, 1, 1}},
      {"\rx\r\ny\n\ny\rxy\r\r\n\n\ny\r\r\ry\n\r\r\ry\rxxxxy\r\r\r\r\ryyx\r\r\r\rx\n\r\rxy\nx\r\r"
       "\rx\n\ry\rx\n\n\ny\ry\n\r\n\n\r\r\n\r\r\r\r\n\n\r\n\n\nx\r\r\r\nx\rx\n\nyyy\ny\nx\r\nx\n"
       "\r\nx\ry\r\r\n\ry\r\n\r\ryx\nxy\n\rx\r\n\r\r\r\nyyx\r\ryx\r\n\nyx\n\r\r\n\r",
       {1, 3, 2, 1, 2, 3, 2, 1, 1, 2, 1, 1, 2, 1, 1, 1, 2, 6, 1, 1, 1, 1, 4, 1, 1, 1, 2, 1, 1,
        3, 2, 1, 1, 2, 1, 2, 2, 1, 1, 2, 2, 2, 1, 1, 2, 1, 1, 1, 2, 1, 2, 1, 1, 2, 1, 2, 2, 2,
        1, 4, 2, 3, 2, 2, 2, 2, 2, 1, 3, 1, 1, 3, 3, 1, 3, 1, 1, 2, 4, 1, 4, 1, 3, 1, 2, 1}},
  };
  // A fixed seed makes the cuts the same on each run.
  std::mt19937 random(20240501);
  for (const Row& row : rows) {
    // The expected lines are cut out of the input by their lengths. The sum is checked because a
    // wrong length would shift every later line and look like an error in LineMaker.
    std::vector<std::string> expected;
    std::size_t at = 0;
    for (std::size_t length : row.lineLengths) {
      expected.push_back(row.input.substr(at, length));
      at += length;
    }
    ASSERT_EQ(at, row.input.size()) << "a row's lengths do not add up";

    for (int trial = 0; trial != 50; ++trial) {
      // A new collector and maker for each trial, so nothing carries over from the previous cuts.
      LineCollector collector(row.input);
      LineMaker maker;
      maker.SetReceiver(&collector);
      maker.Begin();
      for (std::size_t offset = 0; offset < row.input.size();) {
        // Chunks have 0 to 5 bytes, shortened at the end of the input. Such short chunks often
        // separate a CR from its LF, and the empty ones may fall between the two.
        std::size_t length = std::min<std::size_t>(random() % 6, row.input.size() - offset);
        maker.Receive(BytesOf(row.input) + offset, BytesOf(row.input) + offset + length);
        offset += length;
      }
      maker.End();
      // The assertion ends the test at the first mismatch, which keeps one error from being
      // reported for each remaining trial.
      ASSERT_EQ(collector.lines, expected) << testing::PrintToString(row.input);
    }
  }
}

// Offsets are 64-bit: a stream of more than 4 GiB, pushed as the same 1 MiB
// chunk over and over (nothing is stored), ends its lines at the right
// places. Each chunk is LF, text, CR, so every CR LF is split between two
// chunks.
TEST(LineMaker, OffsetsPastFourGiB) {
  constexpr std::uint64_t kChunk = 1 << 20;
  // 4096 chunks of 1 MiB make exactly 4 GiB; the 3 extra ones push the offsets past what 32 bits
  // can hold. That makes 4099 chunks.
  constexpr std::uint64_t kChunks = (std::uint64_t{1} << 32) / kChunk + 3;
  std::string chunk(kChunk, 'x');
  chunk.front() = '\n';
  chunk.back() = '\r';

  struct Checker : LineReceiver {
    void Begin(std::uint64_t) override {}
    // Only the length is added up, so the test needs no memory for the 4 GiB of text.
    void Receive(const char* begin, const char* end) override { text += end - begin; }
    void EndLine(std::uint64_t from, std::uint64_t to) override {
      // The first line is empty (0, 1); line k > 0 ends with the CR of chunk
      // k - 1 and the LF of chunk k, or the lone CR at the end.
      std::uint64_t expectedFrom = lines == 0 ? 0 : lines * kChunk - 1;
      std::uint64_t expectedTo = lines == 0 ? 1 : lines == kChunks ? expectedFrom + 1
                                                                   : expectedFrom + 2;
      // Compared by hand so that a failure is recorded for wrong offsets alone, with the line
      // number in the message.
      if (from != expectedFrom || to != expectedTo) {
        ADD_FAILURE() << "line " << lines << " ends at " << from << ".." << to;
      }
      last = {from, to};
      ++lines;
    }
    void End(std::uint64_t all) override { total = all; }

    std::uint64_t text = 0, lines = 0, total = 0;
    std::pair<std::uint64_t, std::uint64_t> last;
  } checker;

  LineMaker maker;
  maker.SetReceiver(&checker);
  maker.Begin();
  for (std::uint64_t i = 0; i != kChunks; ++i) maker.Receive(BytesOf(chunk), EndOf(chunk));
  maker.End();

  const std::uint64_t total = kChunks * kChunk;
  EXPECT_GT(total, std::uint64_t{1} << 32);
  EXPECT_EQ(checker.total, total);
  // One line for the leading LF, kChunks - 1 for the CR LF pairs across chunk borders, and one for
  // the final CR: 1 + 4098 + 1 = 4100.
  EXPECT_EQ(checker.lines, kChunks + 1);
  EXPECT_EQ(checker.last, std::make_pair(total - 1, total));
  // Two bytes of each chunk, its LF and its CR, belong to terminators and not to the text.
  EXPECT_EQ(checker.text, kChunks * (kChunk - 2));
}

// The separator replaces each terminator and is not added where there was none: "a\nb" gets one
// and nothing after the "b". In the third row the four terminators CR LF, CR, LF and CR all become
// the separator, the last of them for an empty line.
TEST(LineFlattener, WritesLinesWithTheSeparator) {
  struct Row {
    std::string input, flattened;
  } rows[] = {
      {"a\nb", "a\r\nb"}, {"a\n", "a\r\n"}, {"a\r\nb\rc\n\r", "a\r\nb\r\nc\r\n\r\n"}, {"", ""},
  };
  const std::string separator = "\r\n";
  for (const Row& row : rows) {
    RecordingReceiver target;
    LineFlattener flattener;
    // The chain is built from its end: the flattener gets its target first, then the maker gets
    // the flattener. ReceiveData drives the maker, and Begin and End must travel through both
    // stages to the target.
    flattener.Attach(BytesOf(separator), EndOf(separator), &target);
    LineMaker maker;
    maker.SetReceiver(&flattener);
    ReceiveData(maker, BytesOf(row.input), EndOf(row.input));
    EXPECT_EQ(target.bytes, row.flattened) << testing::PrintToString(row.input);
    EXPECT_EQ(target.events.front(), "Begin");
    EXPECT_EQ(target.events.back(), "End");
  }
}

}  // namespace
