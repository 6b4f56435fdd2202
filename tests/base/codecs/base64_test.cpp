#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/codecs/base64.h"
#include "base/codecs/base64_decoder.h"
#include "base/codecs/base64_decoding_data_maker.h"
#include "base/codecs/base64_encoder.h"
#include "base/errors/data_overflow.h"
#include "base/pipeline/line_maker.h"
#include "base/pipeline/string_receiver.h"
#include "tests/base/pipeline/pipeline_test_support.h"

namespace {

std::string Encode(std::string_view bytes) { return Base64Encode(BytesOf(bytes), EndOf(bytes)); }

std::string Decode(std::string_view text) {
  std::vector<std::uint8_t> bytes = Base64Decode(BytesOf(text), EndOf(text));
  return std::string(bytes.begin(), bytes.end());
}

std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b != 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// base64.b64encode(bytes(range(256)))
constexpr const char* kAllBytesBase64 =
    "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BBQkNE"
    "RUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJ"
    "iouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3O"
    "z9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==";

// RFC 4648, section 10, and every byte value.
TEST(Base64, PublishedVectorsBothWays) {
  struct Row {
    std::string bytes, text;
  } rows[] = {
      {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
      {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {AllBytes(), kAllBytesBase64},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Encode(row.bytes), row.text);
    EXPECT_EQ(Decode(row.text), row.bytes);
  }
}

// Bytes outside the alphabet are skipped, padding is optional, and leftover
// bits that make no byte are dropped.
TEST(Base64, DecodingIsLenient) {
  struct Row {
    const char* text;
    std::string bytes;
  } rows[] = {
      {"YW Jj", "abc"},           {"YW\r\nJj", "abc"},  {"YWI=", "ab"},
      {"YWI", "ab"},              {"YQ", "a"},          {"Y", ""},
      {"=Y-W_J\tj*", "abc"},      {"YQ==YQ==", "a\x06\x10"},  // padding does not end the text
      {"\x80\xff\x00", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Decode(row.text), row.bytes);
  }
}

// The filters stop when the output is full and go on where they stopped.
TEST(Base64, FiltersWorkThroughTinyOutputs) {
  const std::string bytes = AllBytes() + "tail";
  const std::string text = Encode(bytes);
  // Breaks after 101, 202 and 303 characters leave 6, 4 and 2 bits pending
  // where whole groups start again.
  const std::string wrapped = text.substr(0, 101) + "\r\n" + text.substr(101, 101) + " " +
                              text.substr(202, 101) + "\n" + text.substr(303);
  EXPECT_EQ(Decode(wrapped), bytes);
  for (std::size_t room = 1; room != 8; ++room) {
    SCOPED_TRACE(room);
    Base64Encoder encoder;
    EXPECT_EQ(FilterInPieces(encoder, bytes, room), text);
    Base64Decoder decoder;
    EXPECT_EQ(FilterInPieces(decoder, wrapped, room), bytes);
  }
}

TEST(Base64, OverflowWhereAWriteMustHappen) {
  // The encoder's tail does not fit.
  const std::string a = "a";
  Base64Encoder encoder;
  std::uint8_t storage[4];
  ByteCursor out{storage, storage + 2};
  ConstByteCursor in{BytesOf(a), EndOf(a)};
  encoder.Filter(in, out);  // writes "Y", keeps 2 bits
  EXPECT_FALSE(encoder.IsIdle());
  EXPECT_THROW(encoder.Finish(out), DataOverflow);  // "Q" fits, "=" does not

  // The decoder has a byte ready and no room: the character stays unread.
  const std::string text = "YWJj";
  Base64Decoder decoder;
  ByteCursor full{storage, storage};
  ConstByteCursor letters{BytesOf(text), EndOf(text)};
  EXPECT_THROW(decoder.Filter(letters, full), DataOverflow);
  EXPECT_EQ(letters.position, BytesOf(text) + 1);

  // With room it writes and returns as soon as the output is full.
  ByteCursor one{storage, storage + 1};
  decoder.Filter(letters, one);
  EXPECT_EQ(storage[0], 'a');
  EXPECT_EQ(letters.position, BytesOf(text) + 2);
  EXPECT_TRUE(decoder.IsIdle());  // the decoder never has a tail to finish
}

// Lines of Base64 from a LineMaker decode into one stream; the 80-byte stack
// buffer takes long lines in several passes; Begin resets the decoder.
TEST(Base64DecodingDataMaker, DecodesLinesIntoAStream) {
  const std::string bytes = AllBytes().substr(1);  // no padding before the next text
  std::string text = Encode(bytes);
  std::string lines;
  for (std::size_t i = 0; i < text.size(); i += 76) lines += text.substr(i, 76) + "\r\n";
  lines += Encode("and one long line of more than eighty decoded bytes, for the buffer to fill up "
                  "twice") + "\n";

  std::string result;
  StringReceiver collector(&result);
  Base64DecodingDataMaker decoding;
  decoding.SetReceiver(&collector);
  LineMaker lineMaker;
  lineMaker.SetReceiver(&decoding);

  const std::string leftover = "Y";  // 6 bits that a new stream must not see
  lineMaker.Begin();
  lineMaker.Receive(BytesOf(leftover), EndOf(leftover));
  lineMaker.End();

  lineMaker.Begin();
  for (std::size_t i = 0; i < lines.size(); i += 37) {
    std::string_view chunk = std::string_view(lines).substr(i, 37);
    lineMaker.Receive(BytesOf(chunk), EndOf(chunk));
  }
  lineMaker.End();
  EXPECT_EQ(result, bytes + "and one long line of more than eighty decoded bytes, for the buffer "
                            "to fill up twice");
}

}  // namespace
