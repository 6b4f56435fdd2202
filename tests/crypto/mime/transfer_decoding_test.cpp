#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "crypto/mime/quoted_printable_line_maker.h"
#include "tests/crypto/mime/mime_events.h"

namespace {

using mime_test::Events;

// LineMaker -> the decoder for an encoding -> the decoded bytes.
class DecoderSubject : public mime_test::LineSubject {
 public:
  explicit DecoderSubject(const std::string& encoding) : out_(log, "Out") {
    decoder_ = &makers_.DecoderFor(encoding, out_);
  }
  LineReceiver& Stage() override { return *decoder_; }

 private:
  mime_test::RecordingData out_;
  QuotedPrintableLineMaker makers_;
  LineReceiver* decoder_;
};

std::string Decoded(const std::string& encoding, const std::string& body) {
  Events events = mime_test::EventsInEveryChunking(
      [&] { return std::make_unique<DecoderSubject>(encoding); }, body);
  EXPECT_TRUE(events.size() >= 2 && events.front() == "OutBegin" && events.back() == "OutEnd")
      << testing::PrintToString(events);
  return events.size() == 3 ? events[1].substr(4) : std::string();
}

TEST(TransferDecodings, ByEncoding) {
  const std::string blanks100(100, ' ');
  struct Row {
    const char* encoding;
    std::string body;
    std::string decoded;
  } rows[] = {
      {"base64", "aGVs\r\nbG8=\r\n", "hello"},
      {"BASE64", "aGVs\nbG8=", "hello"},
      // Escapes in either case; blanks at a line's end dropped, inside kept.
      {"quoted-printable", "a=3D=3db \t\r\nc \td", "a==b\r\nc \td"},
      // Soft line breaks join lines; an incomplete escape is literal.
      {"Quoted-Printable",
       "soft=\r\nbreak=\nx=4\n=zz\n==41\nend=", "softbreakx=4\r\n=zz\r\n=A\r\nend"},
      // Blanks before a soft line break are inside the line.
      {"quoted-printable", "a  =\nb", "a  b"},
      // Blanks after a final "=" are dropped first: the "=" is then a soft
      // line break. An "=" that blanks follow inside a line stays literal,
      // and so do the blanks.
      {"quoted-printable", "ab= \r\ncd", "abcd"},
      {"quoted-printable", "ab=\t \r\ncd", "abcd"},
      {"quoted-printable", "ab=\r\ncd", "abcd"},
      {"quoted-printable", "ab =\r\ncd", "ab cd"},
      {"quoted-printable", "x=3d=3D", "x=="},
      {"quoted-printable", "a=" + blanks100 + "\nb= \t", "ab"},
      {"quoted-printable", "a= b\n= =41\n=\t3D\n=4 \nc", "a= b\r\n= A\r\n=\t3D\r\n=4\r\nc"},
      // Every blank inside a line is kept, however long the run and however
      // the line arrives in pieces; a run at a line's end is dropped whole.
      {"quoted-printable", "a" + blanks100 + "b", "a" + blanks100 + "b"},
      {"quoted-printable", "a" + blanks100 + "\t" + blanks100 + "=41" + blanks100 + "=\nb",
       "a" + blanks100 + "\t" + blanks100 + "A" + blanks100 + "b"},
      {"quoted-printable", blanks100 + "a" + blanks100 + "\r\n" + blanks100 + "\nb",
       blanks100 + "a\r\n\r\nb"},
      {"7bit", "x\ny\r\n", "x\r\ny\r\n"},
      {"8bit", "x=41 ", "x=41 "},
      {"", "x\rz", "x\r\nz"},
      {"binary", "\n", "\r\n"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Decoded(row.encoding, row.body), row.decoded) << row.encoding << " " << row.body;
  }
}

}  // namespace
