/*
 * Each call joins a fresh filter to a receiver on its local result and lets FilterData drive the
 * bytes through.
 */
#include "base/codecs/base64.h"

#include <cstddef>

#include "base/codecs/base64_decoder.h"
#include "base/codecs/base64_encoder.h"
#include "base/pipeline/data_pumps.h"
#include "base/pipeline/string_receiver.h"
#include "base/pipeline/vector_appender.h"

namespace {
std::size_t LengthOf(const std::uint8_t* begin, const std::uint8_t* end) {
  // A reversed range counts as empty, so the unsigned length cannot wrap.
  return begin < end ? static_cast<std::size_t>(end - begin) : 0;
}
}  // namespace

// Both reserve the whole result first, so a long text is not copied as it
// grows.
std::string Base64Encode(const std::uint8_t* begin, const std::uint8_t* end) {
  std::string text;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((LengthOf(begin, end) + 2) / 3 * 4);
  StringReceiver receiver(&text);
  Base64Encoder encoder;
  FilterData(begin, end, receiver, encoder);
  return text;
}

std::vector<std::uint8_t> Base64Decode(const std::uint8_t* begin, const std::uint8_t* end) {
  std::vector<std::uint8_t> bytes;
  // The 2 covers an unpadded tail: 7 characters give 7 / 4 * 3 + 2 = 5 bytes.
  bytes.reserve(LengthOf(begin, end) / 4 * 3 + 2);
  VectorAppender appender(&bytes);
  Base64Decoder decoder;
  FilterData(begin, end, appender, decoder);
  return bytes;
}
