// Every stage and filter of the pipeline gives the same output whatever the
// chunking of its input. Codecs add their rows to the tables below.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "base/codecs/base64_decoder.h"
#include "base/codecs/base64_decoding_data_maker.h"
#include "base/codecs/base64_encoder.h"
#include "base/codecs/hex_encoder.h"
#include "base/codecs/url_byte_sets.h"
#include "base/codecs/url_decoder.h"
#include "base/codecs/url_encoder.h"
#include "base/pipeline/ascii_case_filters.h"
#include "base/pipeline/buffer_filler.h"
#include "base/pipeline/data_filter.h"
#include "base/pipeline/data_tee.h"
#include "base/pipeline/header_line_writer.h"
#include "base/pipeline/ignore_receivers.h"
#include "base/pipeline/line_flattener.h"
#include "base/pipeline/line_maker.h"
#include "base/pipeline/progress_making_data_receiver.h"
#include "base/pipeline/string_receiver.h"
#include "base/pipeline/text_encoding_data_labeller.h"
#include "base/pipeline/vector_appender.h"
#include "base/strings/auto_ustring.h"
#include "base/strings/ustring_receiver.h"
#include "tests/base/pipeline/pipeline_test_support.h"
#include "tests/base/pipeline/split_property.h"

namespace {

// Swaps each pair of bytes; an odd byte waits for its partner across chunks
// and is written as it is by Finish. It checks that the filterer keeps a
// filter's state between chunks and flushes it at the end.
class PairSwapFilter : public DataFilter {
 public:
  // With "abcde", a is held, b arrives and "ba" goes out, then "dc" in the same way; e stays held
  // until Finish, which makes the whole "badce".
  void Filter(ConstByteCursor& in, ByteCursor& out) override {
    while (!in.IsExhausted()) {
      if (!holding_) {
        // Taking the first byte of a pair needs no output room, so it happens even when the output
        // is full.
        held_ = *in.position++;
        holding_ = true;
      } else if (out.Room() >= 2) {
        *out.position++ = *in.position++;
        *out.position++ = held_;
        holding_ = false;
      } else {
        // The second byte is still unread and the first still held, so a later call with more room
        // takes up the same pair. Writing only half of it here would need a third state.
        return;
      }
    }
  }
  bool IsIdle() const override { return !holding_; }
  void Finish(ByteCursor& out) override {
    // On a full output the byte stays held and IsIdle stays false, which tells the caller to call
    // Finish again with room.
    if (holding_ && !out.IsFull()) {
      *out.position++ = held_;
      holding_ = false;
    }
  }

 private:
  std::uint8_t held_ = 0;
  // A flag of its own is needed because every byte value, 0 included, can be the held one.
  bool holding_ = false;
};

// A receiver stage collecting into an object it owns, read back as bytes.
template <class Stage, class Target>
class CollectingSubject : public SplitSubject {
 public:
  CollectingSubject() { stage_.SetReceiver(&target_); }
  DataReceiver& Input() override { return stage_; }
  std::string Output() override { return std::string(target_.begin(), target_.end()); }

 private:
  // Declared before the stage that points to it, so it is destroyed after the stage.
  Target target_;
  Stage stage_;
};

class TeeSubject : public SplitSubject {
 public:
  // Members are initialised in the order of their declaration, so both branches exist before the
  // tee is given them. Input "ab" should read back as "ab|ab".
  TeeSubject() : strings_(&text_), vectors_(&bytes_), tee_(strings_, vectors_) {}
  DataReceiver& Input() override { return tee_; }
  std::string Output() override { return text_ + "|" + std::string(bytes_.begin(), bytes_.end()); }

 private:
  std::string text_;
  std::vector<std::uint8_t> bytes_;
  StringReceiver strings_;
  VectorAppender vectors_;
  DataTee2 tee_;
};

// A buffer large enough for every input: where the filler cuts depends on the
// chunks by design, so the property holds only without a cut.
class BufferFillerSubject : public SplitSubject {
 public:
  // The filter is not owned and has to outlive the subject. The buffer points into storage_, which
  // therefore comes first among the members; its 4096 bytes compare with 1500 for the longest
  // input.
  explicit BufferFillerSubject(DataFilter& filter)
      : storage_(4096), buffer_(storage_.data(), storage_.data() + storage_.size()) {
    filler_.Attach(buffer_, filter);
  }
  DataReceiver& Input() override { return filler_; }
  std::string Output() override { return std::string(buffer_.start, buffer_.position); }

 private:
  std::vector<std::uint8_t> storage_;
  FillableBuffer buffer_;
  BufferFiller filler_;
};

class LabellerSubject : public SplitSubject {
 public:
  LabellerSubject() : receiver_(text_), labeller_(&receiver_) {}
  DataReceiver& Input() override { return labeller_; }
  std::string Output() override { return std::string(text_.begin(), text_.end()); }

 private:
  AutoUString<UTF8> text_;
  UStringReceiver<AutoUString<UTF8>> receiver_;
  TextEncodingDataLabeller<UTF8> labeller_;
};

class IgnoreSubject : public SplitSubject {
 public:
  DataReceiver& Input() override { return IgnoreDataReceiver::Instance(); }
  // A constant output can't differ between chunkings, so this row only shows that the receiver
  // accepts all of them.
  std::string Output() override { return ""; }
};

std::vector<std::string> Inputs() {
  std::string allBytes, long_;
  for (int b = 0; b != 256; ++b) allBytes += static_cast<char>(b);
  // Six bytes repeated 250 times, so CR LF pairs and a non-ASCII byte turn up all along the input.
  // The z also ends the hex escape, as it is no hex digit.
  for (int i = 0; i != 1500; ++i) long_ += static_cast<char>("Ab\r\n\x80z"[i % 6]);
  // The last three aim at the codecs: base64 broken by line ends, a space and early padding, then
  // percent escapes that are whole, malformed or cut off by the end of the input.
  return {"",
          "a",
          "Content-Type: Text/HTML; Charset=UTF-8\r\n",
          allBytes,
          long_,
          "YWJj\r\nZGVm Zw==\nAAEC/+/+\r\r\n",
          "a%20b%4a%%41%4g%zz%\r\n%4\n\r%",
          "%4"};
}

template <class T>
SplitSubjectFactory Make() {
  // Each call builds a new subject. The property needs one for the whole input and one for each
  // chunking, so that no state passes from one run to the next.
  return [] { return std::make_unique<T>(); };
}

template <class T>
std::function<std::unique_ptr<DataFilter>()> MakeFilter() {
  return [] { return std::make_unique<T>(); };
}

std::function<std::unique_ptr<DataFilter>()> MakeURLEncoder(const ByteSet& allowed) {
  // The set is captured by reference, so it must outlive the factory and every encoder made from
  // it.
  return [&allowed] { return std::make_unique<URLEncoder>(allowed); };
}

// Line events as text, with the pieces of a line joined (where a line is cut
// into pieces depends on the chunks by design).
class LineEventText : public LineReceiver {
 public:
  void Begin(std::uint64_t offset) override {
    text += "Begin ";
    text += std::to_string(offset);
    text += ';';
  }
  void Receive(const char* begin, const char* end) override {
    // Only the first piece of a line writes the label: "ab" in one piece and "a" then "b" both
    // give "Line ab".
    if (!inLine_) text += "Line ";
    inLine_ = true;
    text.append(begin, end);
  }
  void EndLine(std::uint64_t from, std::uint64_t to) override {
    // Closing comes first so that the line's semicolon stands before the event. An empty line
    // without a Receive has nothing to close and shows only its EndLine.
    CloseLine();
    text += "EndLine ";
    text += std::to_string(from);
    text += ' ';
    text += std::to_string(to);
    text += ';';
  }
  void End(std::uint64_t total) override {
    // A last line without a line end is still open at this point.
    CloseLine();
    text += "End ";
    text += std::to_string(total);
  }
  std::string text;

 private:
  void CloseLine() {
    if (inLine_) text += ';';
    inLine_ = false;
  }
  bool inLine_ = false;
};

class LineMakerSubject : public SplitSubject {
 public:
  LineMakerSubject() { maker_.SetReceiver(&events_); }
  DataReceiver& Input() override { return maker_; }
  std::string Output() override { return events_.text; }

 private:
  LineEventText events_;
  LineMaker maker_;
};

// A header value folded as the HTTP client does it: line maker, header line
// writer, flattener with CR LF.
class HeaderFoldingSubject : public SplitSubject {
 public:
  // Bytes go from the line maker through the writer and the flattener to the collector. The writer
  // may take the flattener's address before Attach, as the flattener is already constructed, but
  // Attach has to run before any data comes.
  HeaderFoldingSubject() : collector_(&output_), writer_(&flattener_) {
    flattener_.Attach(BytesOf(separator_), EndOf(separator_), &collector_);
    maker_.SetReceiver(&writer_);
  }
  DataReceiver& Input() override { return maker_; }
  std::string Output() override { return output_; }

 private:
  // The flattener gets pointers to this text; static storage keeps them valid for as long as any
  // subject lives.
  static constexpr std::string_view separator_ = "\r\n";
  std::string output_;
  StringReceiver collector_;
  LineFlattener flattener_;
  HeaderLineWriter writer_;
  LineMaker maker_;
};

class Base64LinesSubject : public SplitSubject {
 public:
  Base64LinesSubject() : collector_(&output_) {
    decoding_.SetReceiver(&collector_);
    maker_.SetReceiver(&decoding_);
  }
  DataReceiver& Input() override { return maker_; }
  std::string Output() override { return output_; }

 private:
  std::string output_;
  StringReceiver collector_;
  Base64DecodingDataMaker decoding_;
  LineMaker maker_;
};

// The bytes pass unchanged; the last report is the whole.
class ProgressSubject : public SplitSubject {
 public:
  // The expected total is fixed at 10 whatever the input's length, so the fraction may pass 1:
  // 1500 bytes end at 150. An empty input ends with the 0 reported by Begin.
  ProgressSubject() : collector_(&output_) { stage_.Attach(collector_, last_, 10); }
  DataReceiver& Input() override { return stage_; }
  std::string Output() override { return output_ + "|" + std::to_string(last_.fraction); }

 private:
  struct : ProgressReceiver {
    void Progress(double value) override { fraction = value; }
    // No real report is negative, so -1 in the output would mean that none came.
    double fraction = -1;
  } last_;
  std::string output_;
  StringReceiver collector_;
  ProgressMakingDataReceiver stage_;
};

TEST(PipelineSplitProperty, Filters) {
  struct Row {
    const char* name;
    std::function<std::unique_ptr<DataFilter>()> make;
  } rows[] = {
      {"DataFilter", MakeFilter<DataFilter>()},
      {"Ascii::CaseLoweringFilter", MakeFilter<Ascii::CaseLoweringFilter>()},
      {"Ascii::CaseRaisingFilter", MakeFilter<Ascii::CaseRaisingFilter>()},
      {"PairSwapFilter", MakeFilter<PairSwapFilter>()},
  };
  for (const Row& row : rows) {
    for (const std::string& input : Inputs()) {
      // The check fails inside a shared helper, so the trace is what names the row and the input.
      SCOPED_TRACE(testing::Message() << row.name << ", input of " << input.size() << " bytes");
      ExpectFilterSplitInvariant(row.make, input);
    }
  }
  // Equal output for all chunkings would also hold for a filter that is consistently wrong, so
  // exact results are checked as well.
  EXPECT_EQ(ExpectFilterSplitInvariant(MakeFilter<PairSwapFilter>(), "abcde"), "badce");
  EXPECT_EQ(ExpectFilterSplitInvariant(MakeFilter<Ascii::CaseLoweringFilter>(), "MiXeD"), "mixed");
}

TEST(PipelineSplitProperty, Codecs) {
  struct Row {
    const char* name;
    std::function<std::unique_ptr<DataFilter>()> make;
  } rows[] = {
      {"Base64Encoder", MakeFilter<Base64Encoder>()},
      {"Base64Decoder", MakeFilter<Base64Decoder>()},
      {"HexEncoder", MakeFilter<HexEncoder>()},
      {"URLEncoder path segment", MakeURLEncoder(URLPathSegmentCharacters())},
      {"URLEncoder query", MakeURLEncoder(URLQueryCharacters())},
      {"URLEncoder no colon", MakeURLEncoder(URLSegmentNoColonCharacters())},
      {"URLDecoder", MakeFilter<URLDecoder>()},
  };
  for (const Row& row : rows) {
    for (const std::string& input : Inputs()) {
      SCOPED_TRACE(testing::Message() << row.name << ", input of " << input.size() << " bytes");
      ExpectFilterSplitInvariant(row.make, input);
    }
  }
  EXPECT_EQ(ExpectFilterSplitInvariant(MakeFilter<Base64Encoder>(), "abcd"), "YWJjZA==");
  // The line end falls inside a group of four characters and is skipped: YWJj gives "abc", ZA==
  // gives "d".
  EXPECT_EQ(ExpectFilterSplitInvariant(MakeFilter<Base64Decoder>(), "YW\r\nJjZA=="), "abcd");
  EXPECT_EQ(ExpectFilterSplitInvariant(MakeFilter<HexEncoder>(), "\x0a\xff"), "0aff");
  EXPECT_EQ(ExpectFilterSplitInvariant(MakeURLEncoder(URLQueryCharacters()), "a b/c"), "a%20b/c");
  // %4a becomes J and %41 becomes A. The percent sign before %41, the malformed %4g and the
  // unfinished %4 pass unchanged; that the last one is unfinished shows only at the end of the
  // stream.
  EXPECT_EQ(ExpectFilterSplitInvariant(MakeFilter<URLDecoder>(), "%4a%%41%4g%4"), "J%A%4g%4");
}

TEST(PipelineSplitProperty, Stages) {
  struct Row {
    const char* name;
    SplitSubjectFactory make;
  } rows[] = {
      {"StringReceiver", Make<CollectingSubject<StringReceiver, std::string>>()},
      {"VectorAppender", Make<CollectingSubject<VectorAppender, std::vector<std::uint8_t>>>()},
      {"DataTee2", Make<TeeSubject>()},
      {"BufferFiller", [] { return std::make_unique<BufferFillerSubject>(DataFilter::Identity()); }},
      {"BufferFiller lowering",
       [] { return std::make_unique<BufferFillerSubject>(Ascii::CaseLoweringFilter::Instance()); }},
      {"TextEncodingDataLabeller<UTF8>", Make<LabellerSubject>()},
      {"IgnoreDataReceiver", Make<IgnoreSubject>()},
  };
  for (const Row& row : rows) {
    for (const std::string& input : Inputs()) {
      SCOPED_TRACE(testing::Message() << row.name << ", input of " << input.size() << " bytes");
      ExpectSplitInvariant(row.make, input);
    }
  }
}

TEST(PipelineSplitProperty, LineAndProgressStages) {
  struct Row {
    const char* name;
    SplitSubjectFactory make;
  } rows[] = {
      {"LineMaker", Make<LineMakerSubject>()},
      {"LineMaker, HeaderLineWriter, LineFlattener", Make<HeaderFoldingSubject>()},
      {"LineMaker, Base64DecodingDataMaker", Make<Base64LinesSubject>()},
      {"ProgressMakingDataReceiver", Make<ProgressSubject>()},
  };
  for (const Row& row : rows) {
    for (const std::string& input : Inputs()) {
      SCOPED_TRACE(testing::Message() << row.name << ", input of " << input.size() << " bytes");
      ExpectSplitInvariant(row.make, input);
    }
  }
  // The CR LF at offsets 2 and 3 is one line end, "2 4", even when a chunk ends between the two
  // bytes. The lone LF at 4 ends an empty line, and the lone CR at 7 ends "cd".
  EXPECT_EQ(ExpectSplitInvariant(Make<LineMakerSubject>(), "ab\r\n\ncd\r"),
            "Begin 0;Line ab;EndLine 2 4;EndLine 4 5;Line cd;EndLine 7 8;End 8");
  // Both LF and CR LF come out as CR LF TAB, the line end closing the value included.
  EXPECT_EQ(ExpectSplitInvariant(Make<HeaderFoldingSubject>(), "a\nb\r\n"), "a\r\n\tb\r\n\t");
}

// The property notices a stage whose output depends on the chunks.
class ChunkCounter : public SplitSubject {
 public:
  DataReceiver& Input() override { return counter_; }
  std::string Output() override { return std::to_string(counter_.chunks); }

 private:
  struct : DataReceiver {
    void Begin() override { chunks = 0; }
    void Receive(const std::uint8_t*, const std::uint8_t*) override { ++chunks; }
    void End() override {}
    int chunks = 0;
  } counter_;
};

void CheckChunkCounter() { ExpectSplitInvariant(Make<ChunkCounter>(), "ab"); }

TEST(PipelineSplitProperty, DetectsChunkDependentOutput) {
  // The whole "ab" counts 1 chunk and the first chunking counts 2. The macro wants exactly one
  // failure, which works because ExpectSplitInvariant stops at the first difference; the later
  // chunkings would fail too.
  EXPECT_NONFATAL_FAILURE(CheckChunkCounter(), "one byte at a time");
}

}  // namespace
