/*
 * Feeds small multipart bodies through a LineMaker into the stage under test and compares the
 * recorded events, with their byte offsets, to a written-out list. PartsOf runs a body through
 * MultipartMaker and again through MultipartSplitter, and requires the splitter's log to equal the
 * line events within the maker's log. The last test chains splitter, SignatureRemover and
 * MessageMaker. Each subject's recorders share the one log of its base class, so the order of
 * events across receivers is checked too.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "crypto/mime/message_maker.h"
#include "crypto/mime/multipart_maker.h"
#include "crypto/mime/multipart_splitter.h"
#include "crypto/mime/signature_remover.h"
#include "tests/crypto/mime/mime_events.h"

namespace {

using mime_test::Events;

// Records a MultipartReceiver's events: "Begin 0", "NewPart 4", the part's
// lines as "PartBegin 4", "Part text", "EndLine 5 6", "PartEnd 5", then
// "EndPart 5" and at last "End 9".
class RecordingParts : public MultipartReceiver {
 public:
  explicit RecordingParts(mime_test::EventLog& log) : log_(log), part_(log, "Part") {}
  void Begin(std::uint64_t offset) override { log_.Add("Begin " + std::to_string(offset)); }
  // The same recorder serves every part, so parts are told apart in the log by the "NewPart" event
  // and by the offsets.
  LineReceiver& Part(std::uint64_t start) override {
    log_.Add("NewPart " + std::to_string(start));
    return part_;
  }
  void EndPart(std::uint64_t end) override { log_.Add("EndPart " + std::to_string(end)); }
  void End(std::uint64_t total) override { log_.Add("End " + std::to_string(total)); }

 private:
  mime_test::EventLog& log_;
  mime_test::RecordingLines part_;
};

class MakerSubject : public mime_test::LineSubject {
 public:
  // The log lives in the base class and so exists before parts_ takes a reference to it. Attach is
  // called in the body because lines_ comes from maker_, which must be constructed first.
  explicit MakerSubject(const std::string& boundary) : parts_(log) {
    lines_ = &maker_.Attach(boundary, &parts_);
  }
  LineReceiver& Stage() override { return *lines_; }

 private:
  RecordingParts parts_;
  MultipartMaker maker_;
  LineReceiver* lines_;
};

class SplitterSubject : public mime_test::LineSubject {
 public:
  explicit SplitterSubject(const std::string& boundary)
      : part_(log, "Part"), splitter_(&part_, boundary) {}
  LineReceiver& Stage() override { return splitter_; }

 private:
  mime_test::RecordingLines part_;
  MultipartSplitter splitter_;
};

// The maker's events, and a check that the splitter hands the same parts to
// its one part receiver.
Events PartsOf(const std::string& body, const std::string& boundary = "b") {
  Events made = mime_test::EventsInEveryChunking(
      [&] { return std::make_unique<MakerSubject>(boundary); }, body);
  Events split = mime_test::EventsInEveryChunking(
      [&] { return std::make_unique<SplitterSubject>(boundary); }, body);
  Events partsOnly;
  // Keeps what a part's line receiver saw. rfind with position 0 tests a prefix, so "PartBegin 4",
  // "Part x" and "PartEnd 5" stay, while "NewPart 4", "EndPart 5", "Begin 0" and "End 9" drop out;
  // "EndLine" needs its own test.
  for (const std::string& event : made) {
    if (event.rfind("Part", 0) == 0 || event.rfind("EndLine", 0) == 0) partsOnly.push_back(event);
  }
  EXPECT_EQ(split, partsOnly) << "the splitter differs from the maker for " << body;
  return made;
}

TEST(Multipart, Delimiters) {
  const std::string q76(76, 'q');
  struct Row {
    const char* what;
    std::string body;
    Events events;
    std::string boundary = "b";
  } rows[] = {
      {"preamble, two parts, closing delimiter: the CR LF before a delimiter belongs to it",
       "pre\r\n--b\r\ntwo\r\n--b\r\nthree\r\n--b--\r\n",
       {"Begin 0", "NewPart 10", "PartBegin 10", "Part two", "PartEnd 13", "EndPart 13",
        "NewPart 20", "PartBegin 20", "Part three", "PartEnd 25", "EndPart 25", "End 34"}},
      {"line breaks inside a part are kept",
       "--b\r\nx\r\n\r\ny\r\n--b--",
       {"Begin 0", "NewPart 5", "PartBegin 5", "Part x", "EndLine 6 8", "EndLine 8 10", "Part y",
        "PartEnd 11", "EndPart 11", "End 18"}},
      {"--b- and another byte opens; --b-- and a blank closes; the epilogue has no delimiters",
       "--b\n1\n--b-x\n2\n--b-- \n epilogue\n--b\nnot a part",
       {"Begin 0", "NewPart 4", "PartBegin 4", "Part 1", "PartEnd 5", "EndPart 5", "NewPart 12",
        "PartBegin 12", "Part 2", "PartEnd 13", "EndPart 13", "End 45"}},
      {"--b followed by a blank or by any byte but a hyphen opens",
       "--b \na\n--bc\n--b--",
       {"Begin 0", "NewPart 5", "PartBegin 5", "Part a", "PartEnd 6", "EndPart 6", "NewPart 12",
        "PartBegin 12", "PartEnd 12", "EndPart 12", "End 17"}},
      {"an opening delimiter without terminator at the end adds an empty part there",
       "--b\r\nx\r\n--b",
       {"Begin 0", "NewPart 5", "PartBegin 5", "Part x", "PartEnd 6", "EndPart 6", "NewPart 11",
        "PartBegin 11", "PartEnd 11", "EndPart 11", "End 11"}},
      {"a part still open at the end gets its held terminator",
       "--b\nabc\n",
       {"Begin 0", "NewPart 4", "PartBegin 4", "Part abc", "EndLine 7 8", "PartEnd 8", "EndPart 8",
        "End 8"}},
      {"lines that match a prefix of the pattern are text",
       "--b\n--x\n-\n--b--",
       {"Begin 0", "NewPart 4", "PartBegin 4", "Part --x", "EndLine 7 8", "Part -", "PartEnd 9",
        "EndPart 9", "End 15"}},
      {"an empty part ends where the next delimiter line starts",
       "--b\n--b\nx\n--b--",
       {"Begin 0", "NewPart 4", "PartBegin 4", "PartEnd 4", "EndPart 4", "NewPart 8", "PartBegin 8",
        "Part x", "PartEnd 9", "EndPart 9", "End 15"}},
      {"no delimiter: all preamble", "hello\nworld", {"Begin 0", "End 11"}},
      {"a 76-byte boundary fits the pattern",
       "--" + q76 + "\nx\n--" + q76 + "--",
       {"Begin 0", "NewPart 79", "PartBegin 79", "Part x", "PartEnd 80", "EndPart 80", "End 161"},
       q76},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PartsOf(row.body, row.boundary), row.events) << row.what;
  }
}

// A boundary of n bytes, of the bytes RFC 2046 allows, that ends in a hyphen.
std::string BoundaryOf(std::size_t n) {
  const std::string bytes = "=_Part.0123'()+,/:?-";
  std::string boundary;
  for (std::size_t i = 0; i != n; ++i) boundary += bytes[i % bytes.size()];
  // The last hyphen makes an opening line end in "-" and a closing one in "---", the case where a
  // pattern cut short could confuse them. The guard is needed because back() on an empty string is
  // undefined.
  if (n != 0) boundary.back() = '-';
  return boundary;
}

// The pattern holds the whole boundary, however long, up to the longest that
// a delimiter line of RFC 5322 can carry: an opening delimiter is never
// taken for the closing one. A longer boundary refuses the body.
TEST(Multipart, LongBoundaries) {
  // With n = 70, the first delimiter line takes 73 bytes, "x" ends at 74, and a line feed plus
  // another 73 bytes puts "y" at 148. The delimiter after the closing one is epilogue, so it adds
  // no part and only counts towards the total, 299. At n = 994 the closing line is 998 bytes long
  // without its terminator.
  for (std::size_t n : {70, 76, 77, 78, 79, 80, 81, 100, 500, 994}) {
    const std::string b = BoundaryOf(n);
    const std::string body = "--" + b + "\nx\n--" + b + "\ny\n--" + b + "--\n--" + b + "\nz";
    auto at = [&](std::size_t offset) { return std::to_string(offset); };
    EXPECT_EQ(PartsOf(body, b),
              (Events{"Begin 0", "NewPart " + at(n + 3), "PartBegin " + at(n + 3), "Part x",
                      "PartEnd " + at(n + 4), "EndPart " + at(n + 4), "NewPart " + at(2 * n + 8),
                      "PartBegin " + at(2 * n + 8), "Part y", "PartEnd " + at(2 * n + 9),
                      "EndPart " + at(2 * n + 9), "End " + at(4 * n + 19)}))
        << n << "-byte boundary";
  }
  const std::string b = BoundaryOf(MultipartBoundaryMaker::kMaxBoundary + 1);
  const std::string body = "--" + b + "\nx\n--" + b + "\ny\n--" + b + "--\n";
  // The element type is spelled out because two lambdas have different types and a plain braced
  // list could not be deduced.
  for (const mime_test::SubjectFactory& make : std::initializer_list<mime_test::SubjectFactory>{
           [&] { return std::make_unique<MakerSubject>(b); },
           [&] { return std::make_unique<SplitterSubject>(b); }}) {
    std::string failure;
    // The harness builds the subject and calls Input() outside its try block, so the exception
    // must come from feeding the stage, not from its constructor. The empty list shows that it
    // comes before the first event.
    EXPECT_EQ(mime_test::EventsInEveryChunking(make, body, &failure), Events{});
    EXPECT_EQ(failure, "class MultipartBoundaryTooLong");
  }
}

// LineMaker -> MultipartSplitter -> SignatureRemover -> MessageMaker.
class RemoverSubject : public mime_test::LineSubject {
 public:
  RemoverSubject()
      : message_(log), content_(&message_), remover_(&content_), splitter_(&remover_, "b") {}
  LineReceiver& Stage() override { return splitter_; }

 private:
  // Declared from the last stage to the first: members are constructed in this order, so each
  // stage gets a pointer to one that already exists.
  mime_test::RecordingMessage message_;
  MessageMaker content_;
  SignatureRemover remover_;
  MultipartSplitter splitter_;
};

// Offsets stay those of the whole body: the entity begins at 4, after the first delimiter line,
// and "content" spans 10 to 17. The second and third parts leave no event, and End reports 17,
// where the first part ends.
TEST(SignatureRemover, KeepsTheFirstPartAsAnEntity) {
  Events events = mime_test::EventsInEveryChunking(
      [] { return std::make_unique<RemoverSubject>(); },
      "--b\nA: 1\n\ncontent\n--b\nB: 2\n\nsignature\n--b\nthird\n--b--\n");
  EXPECT_EQ(events,
            (Events{"Begin 4", "Field 4 a", "ValueBegin", "Value 1", "ValueEnd", "EndOfField 8",
                    "EndOfHeaders 10", "BodyBegin 10", "Body content", "BodyEnd 17", "End 17"}));
}

}  // namespace
