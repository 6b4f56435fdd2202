/*
 * Checks how MessageMaker splits an entity into header fields and a body, and which byte offsets
 * it reports. In the first test lines reach the maker through EntitySubject, and a recording
 * receiver logs each call, so the expected lists fix the order of the events as well as their
 * contents. Texts are fed in many chunkings, since the cuts between reads must not change the
 * events. The other tests call the maker by hand for two entities in a row, and let ReadMessage
 * drive it from a reader.
 */
#include "crypto/mime/message_maker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/pipeline/const_data_reader.h"
#include "crypto/mime/read_message.h"
#include "tests/crypto/mime/mime_events.h"

namespace {

using mime_test::Events;
using mime_test::EventsInEveryChunking;

// LineMaker -> MessageMaker -> a recording receiver.
class EntitySubject : public mime_test::LineSubject {
 public:
  EntitySubject() : receiver_(log), maker_(&receiver_) {}
  LineReceiver& Stage() override { return maker_; }

 private:
  // Has to be declared before maker_, which is constructed with its address.
  mime_test::RecordingMessage receiver_;
  MessageMaker maker_;
};

Events EntityEvents(const std::string& text) {
  return EventsInEveryChunking([] { return std::make_unique<EntitySubject>(); }, text);
}

// The two sides of the limit for field names: 47 bytes are reported, 48 are not. A skipped field
// still counts in the offsets: 48 bytes plus ": v" and the line end make 52, where the next field
// begins.
const std::string k47(47, 'n'), k48(48, 'n');

// The numbers in the events are byte offsets in the text. "Subject:  hi there " is 19 bytes long,
// so EndOfField gives 19, before the CR LF, and the next field starts at 21. That one ends at 27,
// its line end and the empty line take four bytes more, and the body begins at 31. EndLine gives
// the offsets before and after a line end, here 35 and 37.
TEST(MessageMaker, Entities) {
  struct Row {
    const char* what;
    std::string text;
    // A line that starts with a blank continues the field before it, so EndOfField has to wait
    // until the next line is known. The leading blanks of such a line become one: "a: x" followed
    // by " \t y" gives "x y", and the field ends at 9, the end of the second line. Blanks at the
    // end of a line are kept.
    Events events;
  } rows[] = {
      {"two fields and a body; names are lower-cased, blanks after the colon skipped",
       "Subject:  hi there \r\nX-A: 1\r\n\r\nbody\r\nmore",
       {"Begin 0", "Field 0 subject", "ValueBegin", "Value hi there ", "ValueEnd", "EndOfField 19",
        "Field 21 x-a", "ValueBegin", "Value 1", "ValueEnd", "EndOfField 27", "EndOfHeaders 31",
        "BodyBegin 31", "Body body", "EndLine 35 37", "Body more", "BodyEnd 41", "End 41"}},
      {"a field ending at its colon, continued by two blanks and text",
       "a:\r\n  text\r\n\r\n",
       {"Begin 0", "Field 0 a", "ValueBegin", "Value  text", "ValueEnd", "EndOfField 10",
        "EndOfHeaders 14", "BodyBegin 14", "BodyEnd 14", "End 14"}},
      {"one letter continued by a second one after leading blanks",
       "a: x\n \t y\n\n",
       {"Begin 0", "Field 0 a", "ValueBegin", "Value x y", "ValueEnd", "EndOfField 9",
        "EndOfHeaders 11", "BodyBegin 11", "BodyEnd 11", "End 11"}},
      {"no empty line: EndOfHeaders at the total and an empty body",
       "a: b\r\nc: d",
       {"Begin 0", "Field 0 a", "ValueBegin", "Value b", "ValueEnd", "EndOfField 4", "Field 6 c",
        "ValueBegin", "Value d", "ValueEnd", "EndOfField 10", "EndOfHeaders 10", "BodyBegin 10",
        "BodyEnd 10", "End 10"}},
      {"no empty line, last line terminated",
       "a: b\r\n",
       {"Begin 0", "Field 0 a", "ValueBegin", "Value b", "ValueEnd", "EndOfField 4",
        "EndOfHeaders 6", "BodyBegin 6", "BodyEnd 6", "End 6"}},
      {"empty input", "", {"Begin 0", "EndOfHeaders 0", "BodyBegin 0", "BodyEnd 0", "End 0"}},
      {"only a body",
       "\r\nx",
       {"Begin 0", "EndOfHeaders 2", "BodyBegin 2", "Body x", "BodyEnd 3", "End 3"}},
      {"a 47-byte name is reported",
       k47 + ": v\n\n",
       {"Begin 0", "Field 0 " + k47, "ValueBegin", "Value v", "ValueEnd", "EndOfField 50",
        "EndOfHeaders 52", "BodyBegin 52", "BodyEnd 52", "End 52"}},
      {"a 48-byte name is not, and neither is its value",
       k48 + ": v\nb: w\n\n",
       {"Begin 0", "Field 52 b", "ValueBegin", "Value w", "ValueEnd", "EndOfField 56",
        "EndOfHeaders 58", "BodyBegin 58", "BodyEnd 58", "End 58"}},
      {"a line without a colon and its continuation are ignored",
       "junk line\n more: x\nA: 1\n\n",
       {"Begin 0", "Field 19 a", "ValueBegin", "Value 1", "ValueEnd", "EndOfField 23",
        "EndOfHeaders 25", "BodyBegin 25", "BodyEnd 25", "End 25"}},
      {"a blank before the colon stays in the name",
       "To : x\n\n",
       {"Begin 0", "Field 0 to ", "ValueBegin", "Value x", "ValueEnd", "EndOfField 6",
        "EndOfHeaders 8", "BodyBegin 8", "BodyEnd 8", "End 8"}},
      {"a line of blanks continues the field; trailing blanks are kept",
       "a: b \n  \n\n",
       {"Begin 0", "Field 0 a", "ValueBegin", "Value b  ", "ValueEnd", "EndOfField 8",
        "EndOfHeaders 10", "BodyBegin 10", "BodyEnd 10", "End 10"}},
      {"CR line ends; the value keeps later colons",
       "a: b:c\r\r",
       {"Begin 0", "Field 0 a", "ValueBegin", "Value b:c", "ValueEnd", "EndOfField 6",
        "EndOfHeaders 8", "BodyBegin 8", "BodyEnd 8", "End 8"}},
  };
  // A text without an empty line still gives the full sequence: the end of the input brings
  // EndOfHeaders and an empty body at the total length, 10 for "a: b\r\nc: d". A receiver can
  // therefore count on these events even for empty input.
  for (const Row& row : rows) {
    EXPECT_EQ(EntityEvents(row.text), row.events) << row.what;
  }
}

// A maker reads one entity per Begin/End pair; the offsets of the second
// are those its Begin gives.
TEST(MessageMaker, IsReusable) {
  mime_test::EventLog log;
  mime_test::RecordingMessage receiver(log);
  MessageMaker maker(&receiver);
  for (std::uint64_t start : {0u, 100u}) {
    maker.Begin(start);
    maker.Receive("a:b", "a:b" + 3);
    maker.EndLine(start + 3, start + 4);
    // A line end with no bytes received since the last one is the empty line that closes the
    // headers.
    maker.EndLine(start + 4, start + 5);
    // Nothing follows the empty line, so the body begins and ends at this same offset.
    maker.End(start + 5);
  }
  // Both rounds write to the same log, so the expected list holds them one after the other. A
  // maker that still took itself to be in the body after the first round would report the second
  // "a:b" as body text and not as a field.
  Events expected;
  for (std::uint64_t start : {0u, 100u}) {
    auto at = [&](int plus) { return std::to_string(start + plus); };
    Events one = {"Begin " + at(0),
                  "Field " + at(0) + " a",
                  "ValueBegin",
                  "Value b",
                  "ValueEnd",
                  "EndOfField " + at(3),
                  "EndOfHeaders " + at(5),
                  "BodyBegin " + at(5),
                  "BodyEnd " + at(5),
                  "End " + at(5)};
    expected.insert(expected.end(), one.begin(), one.end());
  }
  EXPECT_EQ(log.events(), expected);
}

TEST(ReadMessage, PumpsAReader) {
  const std::string text = "A: 1\n\nbody";
  ConstDataReader reader(reinterpret_cast<const std::uint8_t*>(text.data()),
                         reinterpret_cast<const std::uint8_t*>(text.data()) + text.size());
  mime_test::EventLog log;
  mime_test::RecordingMessage receiver(log);
  // ReadMessage does the work that the test above does by hand: it splits the bytes into lines,
  // begins at 0 and ends at the total. The headers take 6 bytes with the empty line and the body
  // 4, hence the end at 10.
  ReadMessage(reader, receiver);
  EXPECT_EQ(log.events(),
            (Events{"Begin 0", "Field 0 a", "ValueBegin", "Value 1", "ValueEnd", "EndOfField 4",
                    "EndOfHeaders 6", "BodyBegin 6", "Body body", "BodyEnd 10", "End 10"}));
}

}  // namespace
