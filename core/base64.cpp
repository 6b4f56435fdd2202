/*
 * Runs a whole byte range through the streaming Base64 filters in one call and collects the result
 * in a string or a vector.
 */
#include "core/base64.h"

#include "core/base64_decoder.h"
#include "core/base64_encoder.h"
#include "core/data_pumps.h"
#include "core/vector_appender.h"

std::string Base64Encode(const std::uint8_t* begin, const std::uint8_t* end) {
  Base64Encoder encoder;
  return FilterToString(begin, end, encoder);
}

std::vector<std::uint8_t> Base64Decode(const std::uint8_t* begin, const std::uint8_t* end) {
  std::vector<std::uint8_t> bytes;
  VectorAppender appender(&bytes);
  // Bytes outside the alphabet, '=' and line ends included, are skipped by this decoder, not
  // refused.
  Base64Decoder decoder;
  FilterData(begin, end, appender, decoder);
  return bytes;
}
