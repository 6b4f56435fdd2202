/*
 * Percent-encodes and decodes whole texts by running a byte filter into a string that is allocated
 * once and then cut to length. The caller supplies the capacity: a computed length for encoding,
 * the input's length for decoding. With a character set given, the text is converted first, so the
 * escapes stand for the converted bytes.
 */
#include "url/url_coding.h"

#include <cstddef>
#include <cstdint>

#include "base/strings/byte_cursor.h"
#include "base/pipeline/data_filter.h"
#include "base/charsets/deployment_charset.h"
#include "base/charsets/encoded_data.h"
#include "base/codecs/url_decoder.h"
#include "base/codecs/url_encoder.h"

namespace {

// Runs the bytes through the filter into a string of `capacity` bytes and
// cuts the string at what the filter wrote.
CopiedUString<UTF8> FilterIntoString(const std::uint8_t* begin, const std::uint8_t* end,
                                     DataFilter& filter, std::size_t capacity) {
  CopiedUString<UTF8> result;
  result.Reset(capacity, capacity);
  auto* start = reinterpret_cast<std::uint8_t*>(result.Data());
  ByteCursor out{start, start + capacity};
  filter.FilterRange(begin, end, out);
  // Finish gets the cursor too and may still write, so the length is measured only after it.
  filter.Finish(out);
  result.SetEnd(result.Data() + (out.position - start));
  return result;
}

CopiedUString<UTF8> EncodeBytes(const std::uint8_t* begin, const std::uint8_t* end,
                                const ByteSet& allowed) {
  // An escaped byte grows from one byte to three, hence two extra for each: "a b" without the
  // space in the set needs 3 + 2 = 5, for "a%20b".
  std::size_t escaped = 0;
  for (const std::uint8_t* p = begin; p != end; ++p) {
    if (!allowed.Contains(*p)) ++escaped;
  }
  URLEncoder encoder(allowed);
  return FilterIntoString(begin, end, encoder, static_cast<std::size_t>(end - begin) + 2 * escaped);
}

const std::uint8_t* Bytes(const char* p) { return reinterpret_cast<const std::uint8_t*>(p); }

}  // namespace

CopiedUString<UTF8> URLEncode(const UTextRange<UTF8>& text, const ByteSet& allowed) {
  return EncodeBytes(Bytes(text.begin()), Bytes(text.end()), allowed);
}

CopiedUString<UTF8> URLEncodeInEncoding(const UTextRange<UTF8>& text, const ConstData<48>& charset,
                                        const ByteSet& allowed,
                                        ICUConverter::CharacterAction action) {
  if (text.IsEmpty()) return CopiedUString<UTF8>();
  EncodedData converted = EncodeText(charset, text, action);
  return EncodeBytes(converted.begin(), converted.end(), allowed);
}

CopiedUString<UTF8> URLDecode(const UTextRange<UTF8>& text) {
  URLDecoder decoder;
  // Decoding never lengthens a text, so its own length is enough.
  return FilterIntoString(Bytes(text.begin()), Bytes(text.end()), decoder, text.Length());
}
