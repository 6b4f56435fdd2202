#include "url/header_field_parsing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/url/text_of.h"

namespace {

using zx::HttpRequestParseError;

// The input in a heap block of exactly its size, so that AddressSanitizer
// reports any read beyond its end.
class ExactInput {
 public:
  explicit ExactInput(const std::string& text) : bytes_(new char[text.size()]), size_(text.size()) {
    std::copy(text.begin(), text.end(), bytes_.get());
  }
  const char* begin() const { return bytes_.get(); }
  const char* end() const { return bytes_.get() + size_; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
};

// "name|value|rest" on success, or "error:<message>|rest" where rest is
// what lies behind the cursor.
std::string ParseField(const std::string& text) {
  ExactInput input(text);
  const char* cursor = input.begin();
  zx::ParseResult<zx::HeaderField> field = zx::ParseHeaderField(cursor, input.end());
  std::string rest(cursor, input.end());
  if (!field) return "error:" + field.error().message() + "|" + rest;
  return Str(field->name) + "|" + Str(field->value) + "|" + rest;
}

TEST(ParseHeaderField, ParsesOneFieldLine) {
  struct Row {
    std::string text, result;
  } rows[] = {
      {"Content-Type: text/plain\r\n", "Content-Type|text/plain|"},
      {"Content-Type: text/plain   \r\n", "Content-Type|text/plain|"},
      {"X: y  \r\n", "X|y|"},
      {"X:y\r\nNext: 1\r\n", "X|y|Next: 1\r\n"},
      {"X: a \t b\r\n", "X|a \t b|"},                      // inner blanks stay
      {"X: \xC3\xA9\x80\xFF\r\n", "X|\xC3\xA9\x80\xFF|"},  // obs-text is accepted
      {"!#$%&'*+-.^_`|~09azAZ: v\r\n", "!#$%&'*+-.^_`|~09azAZ|v|"},
      // An empty value: the CRLF is consumed and the next field is kept.
      {"X:\r\nY: 1\r\n", "X||Y: 1\r\n"},
      {"X:  \t \r\nY: 1\r\n", "X||Y: 1\r\n"},
      {"X:\r\n", "X||"},
      // Errors leave the cursor where it was.
      {": v\r\n", "error:syntax|: v\r\n"},
      {"Bad Name: v\r\n", "error:syntax|Bad Name: v\r\n"},
      {"Name", "error:incomplete|Name"},
      {"", "error:incomplete|"},
      {"Name: v", "error:incomplete|Name: v"},
      {"Name: v\r", "error:incomplete|Name: v\r"},
      {"Name: v\n", "error:syntax|Name: v\n"},  // a lone LF never becomes CRLF
      {"Name: v\nNext: w\r\n", "error:syntax|Name: v\nNext: w\r\n"},
      {"Name: v\rx", "error:syntax|Name: v\rx"},
      {"Name: a\x7F"
       "b\r\n",
       "error:syntax|Name: a\x7F"
       "b\r\n"},
      {std::string("Name: a\0b\r\n", 11), "error:syntax|" + std::string("Name: a\0b\r\n", 11)},
      {"Name: a\x01\r\n", "error:syntax|Name: a\x01\r\n"},
      {"Name:", "error:incomplete|Name:"},
      {"Name:   ", "error:incomplete|Name:   "},
      {"Name: \r", "error:incomplete|Name: \r"},
      {"Name: \n", "error:syntax|Name: \n"},
      // A folded continuation line is not joined: it has no name.
      {" folded\r\n", "error:syntax| folded\r\n"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ParseField(row.text), row.result) << row.text;
  }
}

TEST(ParseHeaderField, ReadsAHeaderBlockFieldByField) {
  ExactInput input("A: 1\r\nB:\r\nC: 3 \r\n\r\n");
  const char* cursor = input.begin();
  std::string seen;
  while (zx::ParseCRLF(cursor, input.end())) {
    zx::ParseResult<zx::HeaderField> field = zx::ParseHeaderField(cursor, input.end());
    ASSERT_TRUE(field.has_value()) << field.error().message();
    seen += Str(field->name) + "=" + Str(field->value) + ";";
  }
  EXPECT_EQ(seen, "A=1;B=;C=3;");
  EXPECT_EQ(cursor, input.end());
}

TEST(ParseFieldValue, NeedsAValueOrALineEnd) {
  struct Row {
    std::string text, result;
  } rows[] = {
      {"v w\r\nrest", "v w|rest"},
      {"\r\nrest", "|rest"},
      {"", "error:incomplete"},
      {"\r", "error:incomplete"},
      {" v\r\n", "error:syntax"},  // the value starts with a
                                   // field-vchar
      {"\n", "error:syntax"},
  };
  for (const Row& row : rows) {
    ExactInput input(row.text);
    const char* cursor = input.begin();
    zx::ParseResult<UTextRange<UTF8>> value = zx::ParseFieldValue(cursor, input.end());
    std::string got = value ? Str(*value) + "|" + std::string(cursor, input.end())
                            : "error:" + value.error().message();
    EXPECT_EQ(got, row.result) << row.text;
    if (!value) {
      EXPECT_EQ(cursor, input.begin());
    }
  }
}

TEST(ParseCRLF, NeedsBothBytes) {
  struct Row {
    std::string text;
    HttpRequestParseError error;
    std::size_t consumed;
  } rows[] = {
      {"\r\nx", HttpRequestParseError::ok, 2},    {"\r", HttpRequestParseError::incomplete, 0},
      {"", HttpRequestParseError::incomplete, 0}, {"\n\r", HttpRequestParseError::syntax, 0},
      {"ab", HttpRequestParseError::syntax, 0},
  };
  for (const Row& row : rows) {
    ExactInput input(row.text);
    const char* cursor = input.begin();
    boost::system::error_code expected;
    if (row.error != HttpRequestParseError::ok) expected = row.error;
    EXPECT_EQ(zx::ParseCRLF(cursor, input.end()), expected);
    EXPECT_EQ(static_cast<std::size_t>(cursor - input.begin()), row.consumed);
  }
}

TEST(HttpRequestParseCategory, NamesItsCodes) {
  const auto& category = zx::HttpRequestParseCategory::Instance();
  EXPECT_STREQ(category.name(), "zx::HttpRequestParse");
  const char* messages[] = {"ok", "incomplete", "unsupported", "syntax", "header limit reached"};
  for (int code = 0; code != 5; ++code) EXPECT_EQ(category.message(code), messages[code]);
  EXPECT_EQ(category.message(5), "Unknown error 5");
  EXPECT_EQ(category.message(-1), "Unknown error -1");
  boost::system::error_code error = HttpRequestParseError::syntax;
  EXPECT_EQ(&error.category(), &category);
  EXPECT_EQ(error.value(), 3);
}

}  // namespace
