/*
 * Checks the escaping and unescaping of URL text and the classes that build on it. A byte set
 * decides which bytes URLEncode leaves alone, so the same text encodes differently for a path
 * segment, a query or a form value. URLQuery and URLPath assemble longer texts from encoded pieces
 * and put in the separators, while FirstURLPathComponent takes a path apart.
 */
#include "url/url_coding.h"

#include <gtest/gtest.h>

#include <string>

#include "base/errors/charset_conversion_result.h"
#include "base/strings/const_data.h"
#include "base/codecs/url_byte_sets.h"
#include "tests/url/text_of.h"
#include "url/url_errors.h"
#include "url/url_form_characters.h"
#include "url/url_path.h"
#include "url/url_path_component.h"
#include "url/url_query.h"

namespace {

// The result refers to the bytes of the string, which must outlive it.
UTextRange<UTF8> Range(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }

TEST(URLEncode, EscapesBytesOutsideTheSetInLowerCase) {
  const ByteSet* sets[] = {&URLPathSegmentCharacters(), &URLQueryCharacters(),
                           &URLSegmentNoColonCharacters(), &URLFormCharacters()};
  for (const ByteSet* set : sets) {
    EXPECT_EQ(Str(URLEncode("100%", *set)), "100%");  // '%' is never escaped again
    EXPECT_EQ(Str(URLEncode("", *set)), "");
    // 0x7F is ASCII but a control character, so it is escaped like the two bytes above it.
    EXPECT_EQ(Str(URLEncode("\xC3\xA9\x7F", *set)), "%c3%a9%7f");
  }
  // The three sets part ways on the delimiters: a segment escapes '/' and '?', a query keeps both,
  // and the last set escapes ':' as well.
  EXPECT_EQ(Str(URLEncode("a b/c?d:e", URLPathSegmentCharacters())), "a%20b%2fc%3fd:e");
  EXPECT_EQ(Str(URLEncode("a b/c?d:e", URLQueryCharacters())), "a%20b/c?d:e");
  EXPECT_EQ(Str(URLEncode("a b/c?d:e", URLSegmentNoColonCharacters())), "a%20b%2fc%3fd%3ae");
  // Every escaped byte needs two more bytes: a text of escapes only, longer
  // than a string's inline buffer, fills the result exactly.
  std::string spaces(100, ' ');
  std::string expected;
  for (int i = 0; i != 100; ++i) expected += "%20";
  EXPECT_EQ(Str(URLEncode(Range(spaces), URLQueryCharacters())), expected);
}

TEST(URLFormCharacters, AreTheQuerySetWithSpaceWithoutSeparators) {
  // Works on a copy, because the accessor hands out a shared set that must not change. The space
  // is in the set so that it is not percent-escaped, which leaves room for the '+' that form
  // values use.
  ByteSet expected = ByteSet(URLQueryCharacters()).Add(' ').Remove("&+;=?");
  EXPECT_EQ(URLFormCharacters(), expected);
  EXPECT_TRUE(URLFormCharacters().Contains('/'));
  EXPECT_FALSE(URLFormCharacters().Contains('='));
}

TEST(URLDecode, DecodesEscapesAndKeepsTheRest) {
  struct Row {
    std::string text, decoded;
  } rows[] = {
      {"a%20b%2Fc%2f", "a b/c/"},
      {"a+b", "a+b"},    // '+' is not a space here
      {"100%", "100%"},  // incomplete escapes at the end are copied
      {"%4", "%4"},
      {"%zz%4g", "%zz%4g"},
      {"%00x", std::string("\0x", 2)},
      {"", ""},
  };
  for (const Row& row : rows) {
    // Comparing std::string objects includes the NUL decoded from "%00"; a C string comparison
    // would stop there.
    EXPECT_EQ(Str(URLDecode(Range(row.text))), row.decoded) << row.text;
  }
}

TEST(URLEncodeInEncoding, EncodesTheConvertedBytes) {
  // Conversion comes before escaping, so the set is applied to the bytes of the target charset:
  // U+00E9 is the single byte E9 in ISO-8859-1, but C3 A9 in UTF-8.
  ConstData<48> latin1(UTextRange<UTF8>("ISO-8859-1"));
  EXPECT_EQ(Str(URLEncodeInEncoding("caf\xC3\xA9 x", latin1, URLPathSegmentCharacters(),
                                    ICUConverter::Stop)),
            "caf%e9%20x");
  ConstData<48> utf8(UTextRange<UTF8>("UTF-8"));
  EXPECT_EQ(
      Str(URLEncodeInEncoding("\xC3\xA9", utf8, URLPathSegmentCharacters(), ICUConverter::Stop)),
      "%c3%a9");
  // A character the set cannot carry: the conversion's result propagates.
  EXPECT_THROW(
      URLEncodeInEncoding("\xE2\x82\xAC", latin1, URLPathSegmentCharacters(), ICUConverter::Stop),
      CharacterSetResult);
  // An empty text is not converted at all, so no converter is opened.
  ConstData<48> unknown(UTextRange<UTF8>("no-such-charset"));
  EXPECT_EQ(Str(URLEncodeInEncoding("", unknown, URLPathSegmentCharacters(), ICUConverter::Stop)),
            "");
}

TEST(URLQuery, EncodesFormValuesAndJoinsPairs) {
  URLQuery query;
  // A space becomes '+', so a literal '+' has to be written as %2b to stay distinct.
  EXPECT_EQ(Str(query.Encode("a b+c&d")), "a+b%2bc%26d");
  EXPECT_EQ(Str(query.Encode("k=v;x?/:@")), "k%3dv%3bx%3f/:@");
  query.AddPair("a", "1");
  // The Encode calls above returned their results without adding to the query, so the first pair
  // gets no '&'.
  EXPECT_EQ(Str(query.Text()), "a=1");
  query.AddPair("b", "2");
  EXPECT_EQ(Str(query.Text()), "a=1&b=2");
  // Empty names and values are not skipped; the pair still writes its '&' and '='.
  query.AddPair("", "");
  EXPECT_EQ(Str(query.Text()), "a=1&b=2&=");
}

TEST(URLPath, AppendsSegmentsAndPaths) {
  URLPath path;
  path.AppendSegment("api");
  EXPECT_EQ(Str(path.Text()), "api");
  // The leading '/' of the added path serves as the separator, so none is inserted.
  path.AppendPath("/x/y");
  EXPECT_EQ(Str(path.Text()), "api/x/y");

  URLPath slashEnded;
  slashEnded.AppendPath("p/");
  // The '/' already at the end is not doubled, and the one inside the segment is escaped, so it
  // cannot split the segment in two.
  slashEnded.AppendSegment("a b/c");
  EXPECT_EQ(Str(slashEnded.Text()), "p/a%20b%2fc");

  // On an empty path the text goes in as it is, leading '/' included.
  URLPath absolute;
  absolute.AppendPath("/r");
  EXPECT_EQ(Str(absolute.Text()), "/r");
  absolute.AppendPath("s");
  EXPECT_EQ(Str(absolute.Text()), "/r/s");
  absolute.RemoveLeadingSlash();
  EXPECT_EQ(Str(absolute.Text()), "r/s");
  // Without a leading slash the call changes nothing.
  absolute.RemoveLeadingSlash();
  EXPECT_EQ(Str(absolute.Text()), "r/s");
}

TEST(FirstURLPathComponent, SplitsNameAndParameters) {
  struct Row {
    const char* path;
    std::string name, parameters;
  } rows[] = {
      {"/name;p=1/rest", "name", ";p=1"},
      {"name?x;y/z", "name", "?x;y"},
      {"/plain/x", "plain", ""},
      {"//x", "", ""},  // only one leading '/' is dropped
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    // The component ends at the next '/', and its name at the first ';' or '?', which stays with
    // the parameters: "name?x;y/z" is cut to "name?x;y", then split into "name" and "?x;y".
    URLPathComponent component = FirstURLPathComponent(row.path);
    EXPECT_EQ(Str(component.name), row.name);
    EXPECT_EQ(Str(component.parameters), row.parameters);
  }
  // Nothing is left once the leading '/' is dropped, so there is no component. In "//x" a '/'
  // remains, and the component before it exists but is empty.
  EXPECT_THROW(FirstURLPathComponent("/"), NoSuchURLPathComponent);
  EXPECT_THROW(FirstURLPathComponent(""), NoSuchURLPathComponent);
}

}  // namespace
