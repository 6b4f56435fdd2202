#include "base/charsets/stream_transcoder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/errors/charset_conversion_result.h"

namespace {

// Records the sizes of the pieces it gets and their units.
template <class Encoding>
class PieceRecorder : public UTextReceiver<Encoding> {
 public:
  using Unit = typename Encoding::Unit;
  void Begin(std::uint32_t hint) override { begins.push_back(hint); }
  void Receive(const Unit* begin, const Unit* end) override {
    pieces.push_back(static_cast<std::size_t>(end - begin));
    text.append(begin, end);
  }
  void End() override { ++ends; }

  std::vector<std::uint32_t> begins;
  std::vector<std::size_t> pieces;
  std::basic_string<Unit> text;
  int ends = 0;
};

std::string Ascii(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i != length; ++i) text += static_cast<char>('!' + i % 90);
  return text;
}

// The local buffer is handed on when too little room is left for one more
// character: after 4093 bytes (4 needed) and after 2047 units (2 needed).
template <class Encoding>
void ExpectPieces(std::size_t length, const std::vector<std::size_t>& expected) {
  SCOPED_TRACE(length);
  PieceRecorder<Encoding> target;
  StreamTranscoder<Encoding, USAscii> transcoder(target);
  std::string input = Ascii(length);
  transcoder.Begin(777);
  transcoder.Receive(input.data(), input.data() + input.size());
  transcoder.Receive(input.data(), input.data());
  transcoder.End();
  EXPECT_EQ(target.begins, std::vector<std::uint32_t>{0});  // its own hint is not passed on
  EXPECT_EQ(target.pieces, expected);
  EXPECT_EQ(target.text, std::basic_string<typename Encoding::Unit>(input.begin(), input.end()));
  EXPECT_EQ(target.ends, 1);
}

TEST(StreamTranscoder, PassesFullBuffersOn) {
  ExpectPieces<UTF8>(5000, {4093, 907});
  ExpectPieces<UTF8>(4093, {4093});
  ExpectPieces<UTF8>(8187, {4093, 4093, 1});
  ExpectPieces<UTF16>(5000, {2047, 2047, 906});
  ExpectPieces<UTF16>(1, {1});
}

// A byte of 0x80 or above stops the call; what the call had buffered is
// dropped, so the target holds only whole earlier buffers.
template <class Encoding>
void ExpectRefusal(std::size_t position, unsigned char byte, const std::vector<std::size_t>& expected) {
  SCOPED_TRACE(position);
  PieceRecorder<Encoding> target;
  StreamTranscoder<Encoding, USAscii> transcoder(target);
  std::string input = Ascii(5000);
  input[position] = static_cast<char>(byte);
  transcoder.Begin(0);
  EXPECT_THROW(transcoder.Receive(input.data(), input.data() + input.size()), InvalidTextEncoding);
  EXPECT_EQ(target.pieces, expected);
}

TEST(StreamTranscoder, RefusesBytesOutsideAscii) {
  ExpectRefusal<UTF8>(0, 0x80, {});
  ExpectRefusal<UTF8>(4092, 0xFF, {});
  ExpectRefusal<UTF8>(4093, 0xC3, {4093});
  ExpectRefusal<UTF8>(4999, 0x80, {4093});
  ExpectRefusal<UTF16>(100, 0x80, {});
  ExpectRefusal<UTF16>(2047, 0xE2, {2047});
  ExpectRefusal<UTF16>(4500, 0x80, {2047, 2047});
}

}  // namespace
