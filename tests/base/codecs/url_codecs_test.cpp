#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "base/codecs/url_byte_sets.h"
#include "base/codecs/url_decoder.h"
#include "base/codecs/url_encoder.h"
#include "base/errors/data_overflow.h"
#include "base/pipeline/data_pumps.h"
#include "base/strings/ascii.h"
#include "tests/base/pipeline/pipeline_test_support.h"

namespace {

std::string Encoded(const ByteSet& allowed, std::string_view bytes) {
  URLEncoder encoder(allowed);
  return FilterToString(BytesOf(bytes), EndOf(bytes), encoder);
}

std::string Decoded(std::string_view text) {
  URLDecoder decoder;
  return FilterToString(BytesOf(text), EndOf(text), decoder);
}

// The text with the two digits after each "%" lowered, where they are
// hexadecimal digits: Python writes escapes in upper case, the encoder in
// lower case.
std::string LowerEscapes(std::string text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] == '%' && Ascii::HexDigits().Contains(text[i + 1]) &&
        Ascii::HexDigits().Contains(text[i + 2])) {
      text[i + 1] = static_cast<char>(Ascii::LowerByte(static_cast<std::uint8_t>(text[i + 1])));
      text[i + 2] = static_cast<char>(Ascii::LowerByte(static_cast<std::uint8_t>(text[i + 2])));
    }
  }
  return text;
}

std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b != 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// The expected texts are urllib.parse.quote(bytes, safe=S) with S
// "!$&'()*+,;=:%@" for the path segment set, S + "/?" for the query set and
// S without ":" for the no-colon set.
TEST(URLEncoder, MatchesPythonQuote) {
  const ByteSet& path = URLPathSegmentCharacters();
  const ByteSet& query = URLQueryCharacters();
  const ByteSet& noColon = URLSegmentNoColonCharacters();
  struct Row {
    const ByteSet* set;
    std::string bytes, quoted;
  } rows[] = {
      {&path, "a b/c", "a%20b%2Fc"},
      {&query, "a b/c", "a%20b/c"},
      {&noColon, "a b/c", "a%20b%2Fc"},
      {&path, "100%", "100%"},  // "%" passes, so escapes are not escaped twice
      {&path, "%4A%zz", "%4A%zz"},
      {&path, "\xe6\x97\xa5\xe6\x9c\xac", "%E6%97%A5%E6%9C%AC"},
      {&path, "/?#[]", "%2F%3F%23%5B%5D"},
      {&query, "/?#[]", "/?%23%5B%5D"},
      {&path, "user@host:8080", "user@host:8080"},
      {&noColon, "user@host:8080", "user@host%3A8080"},
      {&query, "key=value&x=1~-._", "key=value&x=1~-._"},
      {&path, "a\r\nb\tc", "a%0D%0Ab%09c"},
      {&path, AllBytes(),
       "%00%01%02%03%04%05%06%07%08%09%0A%0B%0C%0D%0E%0F%10%11%12%13%14%15%16%17%18%19%1A%1B%1C%"
       "1D%1E%1F%20!%22%23$%&'()*+,-.%2F0123456789:;%3C=%3E%3F@ABCDEFGHIJKLMNOPQRSTUVWXYZ%5B%5C%"
       "5D%5E_%60abcdefghijklmnopqrstuvwxyz%7B%7C%7D~%7F%80%81%82%83%84%85%86%87%88%89%8A%8B%8C%"
       "8D%8E%8F%90%91%92%93%94%95%96%97%98%99%9A%9B%9C%9D%9E%9F%A0%A1%A2%A3%A4%A5%A6%A7%A8%A9%A"
       "A%AB%AC%AD%AE%AF%B0%B1%B2%B3%B4%B5%B6%B7%B8%B9%BA%BB%BC%BD%BE%BF%C0%C1%C2%C3%C4%C5%C6%C7"
       "%C8%C9%CA%CB%CC%CD%CE%CF%D0%D1%D2%D3%D4%D5%D6%D7%D8%D9%DA%DB%DC%DD%DE%DF%E0%E1%E2%E3%E4%"
       "E5%E6%E7%E8%E9%EA%EB%EC%ED%EE%EF%F0%F1%F2%F3%F4%F5%F6%F7%F8%F9%FA%FB%FC%FD%FE%FF"},
      {&query, AllBytes(),
       "%00%01%02%03%04%05%06%07%08%09%0A%0B%0C%0D%0E%0F%10%11%12%13%14%15%16%17%18%19%1A%1B%1C%"
       "1D%1E%1F%20!%22%23$%&'()*+,-./0123456789:;%3C=%3E?@ABCDEFGHIJKLMNOPQRSTUVWXYZ%5B%5C%5D%5"
       "E_%60abcdefghijklmnopqrstuvwxyz%7B%7C%7D~%7F%80%81%82%83%84%85%86%87%88%89%8A%8B%8C%8D%8"
       "E%8F%90%91%92%93%94%95%96%97%98%99%9A%9B%9C%9D%9E%9F%A0%A1%A2%A3%A4%A5%A6%A7%A8%A9%AA%AB"
       "%AC%AD%AE%AF%B0%B1%B2%B3%B4%B5%B6%B7%B8%B9%BA%BB%BC%BD%BE%BF%C0%C1%C2%C3%C4%C5%C6%C7%C8%"
       "C9%CA%CB%CC%CD%CE%CF%D0%D1%D2%D3%D4%D5%D6%D7%D8%D9%DA%DB%DC%DD%DE%DF%E0%E1%E2%E3%E4%E5%E"
       "6%E7%E8%E9%EA%EB%EC%ED%EE%EF%F0%F1%F2%F3%F4%F5%F6%F7%F8%F9%FA%FB%FC%FD%FE%FF"},
      {&noColon, AllBytes(),
       "%00%01%02%03%04%05%06%07%08%09%0A%0B%0C%0D%0E%0F%10%11%12%13%14%15%16%17%18%19%1A%1B%1C%"
       "1D%1E%1F%20!%22%23$%&'()*+,-.%2F0123456789%3A;%3C=%3E%3F@ABCDEFGHIJKLMNOPQRSTUVWXYZ%5B%5"
       "C%5D%5E_%60abcdefghijklmnopqrstuvwxyz%7B%7C%7D~%7F%80%81%82%83%84%85%86%87%88%89%8A%8B%8"
       "C%8D%8E%8F%90%91%92%93%94%95%96%97%98%99%9A%9B%9C%9D%9E%9F%A0%A1%A2%A3%A4%A5%A6%A7%A8%A9"
       "%AA%AB%AC%AD%AE%AF%B0%B1%B2%B3%B4%B5%B6%B7%B8%B9%BA%BB%BC%BD%BE%BF%C0%C1%C2%C3%C4%C5%C6%"
       "C7%C8%C9%CA%CB%CC%CD%CE%CF%D0%D1%D2%D3%D4%D5%D6%D7%D8%D9%DA%DB%DC%DD%DE%DF%E0%E1%E2%E3%E"
       "4%E5%E6%E7%E8%E9%EA%EB%EC%ED%EE%EF%F0%F1%F2%F3%F4%F5%F6%F7%F8%F9%FA%FB%FC%FD%FE%FF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.quoted.substr(0, 24));
    std::string encoded = Encoded(*row.set, row.bytes);
    EXPECT_EQ(LowerEscapes(encoded), LowerEscapes(row.quoted));
    for (std::size_t room = 1; room != 8; ++room) {
      URLEncoder encoder(*row.set);
      EXPECT_EQ(FilterInPieces(encoder, row.bytes, room), encoded) << room << " bytes of room";
    }
  }
  // The escapes it makes are in lower case.
  EXPECT_EQ(Encoded(path, "a b/c"), "a%20b%2fc");
  EXPECT_EQ(Encoded(path, AllBytes()), LowerEscapes(rows[12].quoted));
}

// An escape cut by a full output is completed by the next call or by
// Finish, as far as there is room; until then the encoder is not idle.
TEST(URLEncoder, CompletesACutEscape) {
  const std::string bytes = "a b";
  std::uint8_t storage[4];
  URLEncoder encoder(URLPathSegmentCharacters());
  ConstByteCursor in{BytesOf(bytes), EndOf(bytes)};
  ByteCursor two{storage, storage + 2};
  encoder.Filter(in, two);
  EXPECT_EQ(std::string(storage, two.position), "a%");
  EXPECT_FALSE(encoder.IsIdle());

  ByteCursor none{storage, storage};
  encoder.Finish(none);  // no room: nothing written, nothing lost
  EXPECT_FALSE(encoder.IsIdle());
  ByteCursor one{storage, storage + 1};
  encoder.Finish(one);
  EXPECT_EQ(std::string(storage, one.position), "2");
  ByteCursor rest{storage, storage + 4};
  encoder.Filter(in, rest);
  EXPECT_EQ(std::string(storage, rest.position), "0b");
  EXPECT_TRUE(encoder.IsIdle());
}

// The expected bytes are urllib.parse.unquote_to_bytes's, malformed escapes
// included; the decoder copies them literally and leaves "+" alone.
TEST(URLDecoder, MatchesPythonUnquoteToBytes) {
  struct Row {
    std::string text, bytes;
  } rows[] = {
      {"a%20b", "a b"},
      {"%4a", "J"},
      {"%4A", "J"},
      {"a+b", "a+b"},
      {"%E6%97%A5", "\xe6\x97\xa5"},
      {"%00%ff%FF", std::string("\0\xff\xff", 3)},
      {"%ab%cd%ef%AB%CD%EF%aG", "\xab\xcd\xef\xab\xcd\xef%aG"},
      {"100%", "100%"},   // "%" at the end
      {"abc%2", "abc%2"},  // "%" and one digit at the end
      {"%", "%"},
      {"%4g", "%4g"},     // a non-digit after one digit
      {"%g4", "%g4"},     // a non-digit after "%"
      {"%%41", "%A"},     // the byte after a lone "%" is read as text again
      {"%%", "%%"},
      {"%%%", "%%%"},
      {"%%%4", "%%%4"},
      {"%%4a4", "%J4"},
      {"%4%41", "%4A"},
      {"%41%4", "A%4"},
      {"%zz%41%", "%zzA%"},
      {"%+1", "%+1"},
      {"%1+", "%1+"},
      {"%\r\n", "%\r\n"},
      {"%a%b%c", "%a%b%c"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Decoded(row.text), row.bytes);
    for (std::size_t room = 1; room != 8; ++room) {
      URLDecoder decoder;
      EXPECT_EQ(FilterInPieces(decoder, row.text, room), row.bytes) << room << " bytes of room";
    }
  }
}

TEST(URLDecoder, IdleOnlyInTheTextState) {
  struct Row {
    const char* text;
    bool idle;
  } rows[] = {{"", true}, {"a%41", true}, {"a%", false}, {"a%4", false}, {"%%", false}};
  for (const Row& row : rows) {
    URLDecoder decoder;
    std::string_view text = row.text;
    ConstByteCursor in{BytesOf(text), EndOf(text)};
    std::uint8_t storage[8];
    ByteCursor out{storage, storage + sizeof storage};
    decoder.Filter(in, out);
    EXPECT_EQ(decoder.IsIdle(), row.idle) << row.text;
  }
}

// Finish without room leaves the state; room for the "%" of a cut "%4" but
// not for its digit is an overflow.
TEST(URLDecoder, FinishNeedsRoom) {
  const std::string text = "%4";
  std::uint8_t storage[2];
  URLDecoder decoder;
  ConstByteCursor in{BytesOf(text), EndOf(text)};
  ByteCursor out{storage, storage + 2};
  decoder.Filter(in, out);
  ByteCursor none{storage, storage};
  decoder.Finish(none);
  EXPECT_FALSE(decoder.IsIdle());
  ByteCursor one{storage, storage + 1};
  EXPECT_THROW(decoder.Finish(one), DataOverflow);
}

}  // namespace
