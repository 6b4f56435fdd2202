// ICU converters: opening, the three actions, the offending units of a
// failure, buffer sizing, the UTF-8 routes and conversions between two sets.
// Legacy byte sequences were taken from Python's codecs (cp1252, latin-1,
// shift_jis, cp949).
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <string>

#include "base/charsets/charset_names.h"
#include "base/charsets/icu_converter.h"

namespace {

using Action = ICUConverter::CharacterAction;
constexpr Action kStop = ICUConverter::Stop;
constexpr Action kEscape = ICUConverter::Escape;
constexpr Action kSubstitute = ICUConverter::Substitute;

// The Str overloads copy by range and not up to a terminator, so zero bytes inside a text survive
// and the comparisons below see the whole content.
std::string Str(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }
std::u16string Str(const UTextRange<UTF16>& text) { return std::u16string(text.begin(), text.end()); }
std::string Str(const EncodedData& data) { return std::string(data.begin(), data.end()); }
std::string Str(const ConstData<48>& name) { return Str(name.Text()); }

// The pointer borrows from the string and carries no length, so the string must outlive its use
// and the caller adds the size itself.
const std::uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}
// Both Text overloads return a view into their argument. A temporary may be passed as long as the
// view is used up within the same statement, as the calls below do.
UTextRange<UTF8> Text(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }
UTextRange<UTF16> Text(const std::u16string& text) {
  return UTextRange<UTF16>(text.data(), text.data() + text.size());
}
// The label is copied but the bytes are borrowed. Nothing here compares the two, so a case can put
// an alias, or an unexpected name, on the same bytes.
EncodedTextRange Labelled(const char* label, const std::string& bytes) {
  return EncodedTextRange{ConstData<48>(UTextRange<UTF8>(label)), Bytes(bytes),
                          Bytes(bytes) + bytes.size()};
}

// Repeats a text.
template <class String>
String Times(const String& text, int count) {
  // String is deduced from the argument, so callers wrap their literals in std::string or
  // std::u16string; a bare literal would be deduced as an array, which cannot be returned.
  String all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

// The text of a thrown ICUResult, or "no exception".
template <class Operation>
std::string OpenFailure(Operation operation) {
  try {
    operation();
  } catch (const CharacterSetResult& unexpected) {
    // This handler stands first so that a CharacterSetResult is told apart even where it could
    // also be caught as an ICUResult. The marker matches none of the expected messages, so the
    // caller's comparison fails and shows it.
    return "unexpected CharacterSetResult";
  } catch (const ICUResult& failure) {
    // The message is copied into the returned string before the exception object goes away at the
    // end of the handler.
    return failure.what();
  }
  return "no exception";
}

// The UTF-8 flag follows the converter that was opened and not the spelling asked for: "utf8"
// resolves to UTF-8 and gives true, while UTF-16LE, though also Unicode, gives false.
TEST(ICUConverter, OpensByNameOrAsTheDefaultConverter) {
  struct Case {
    const char* name;
    const char* canonical;
    bool isUTF8;
  };
  const Case cases[] = {
      {"windows-1252", "windows-1252", false},  // ICU opens it as ibm-5348
      {"ISO-8859-1", "ISO_8859-1:1987", false},
      {"Shift_JIS", "Shift_JIS", false},
      {"windows-949-2000", "windows-949-2000", false},
      {"ks_c_5601-1987", "windows-949-2000", false},
      {"US-ASCII", "ANSI_X3.4-1968", false},
      {"utf8", "UTF-8", true},
      {"UTF-16LE", "UTF-16LE", false},
  };
  for (const Case& c : cases) {
    ICUConverter converter(std::string(c.name), kStop, true);
    EXPECT_EQ(converter.CanonicalName(), c.canonical) << c.name;
    EXPECT_EQ(converter.IsUTF8(), c.isUTF8) << c.name;
  }

  // The empty name, an empty range and a null pointer open the default.
  ICUConverter byString(std::string(), kStop, true);
  ICUConverter byRange(UTextRange<UTF8>(), kStop, true);
  // This converter has another action than the two before it, so the check of Action() below shows
  // that the argument is kept even when no name is given.
  ICUConverter byPointer(static_cast<const char*>(nullptr), kSubstitute, true);
  for (const ICUConverter* converter : {&byString, &byRange, &byPointer}) {
    // Compared with DefaultCharsetName() and not with a literal, so this check holds whichever
    // default ICU has; the IsUTF8() check after the loop does depend on that default being UTF-8.
    EXPECT_EQ(converter->CanonicalName(), DefaultCharsetName());
  }
  EXPECT_TRUE(byPointer.IsUTF8());  // ICU's default here is UTF-8
  EXPECT_EQ(byPointer.Action(), kSubstitute);

  // An unknown name throws from the constructor. It does not fall back to the default converter as
  // an empty name does.
  EXPECT_EQ(OpenFailure([] { ICUConverter("no-such-charset", kStop, true); }),
            "UErrorCode=4 [U_FILE_ACCESS_ERROR] in ucnv_open");
  // UTF-8 itself opens, so this failure comes from the action. A value above and one below the
  // accepted actions are tried, because a check of one end alone would let the other through.
  EXPECT_EQ(OpenFailure([] { ICUConverter("UTF-8", static_cast<Action>(3), true); }),
            "UErrorCode=1 [U_ILLEGAL_ARGUMENT_ERROR] in InvalidCharacterAction");
  EXPECT_EQ(OpenFailure([] { ICUConverter("UTF-8", static_cast<Action>(-1), true); }),
            "UErrorCode=1 [U_ILLEGAL_ARGUMENT_ERROR] in InvalidCharacterAction");
}

// The outcome depends on the action and on the kind of error. Under kSubstitute an unassigned
// sequence is replaced, but an illegal or cut-short one still fails, since the converters here are
// opened with stop-on-illegal.
TEST(ICUConverter, BytesToUTF16WithEachAction) {
  struct Case {
    const char* charset;
    Action action;
    // A std::string, because UTF-16 input holds zero bytes and needs an explicit length. The
    // UTF-16BE row has the four bytes 00 41 30 42, which pair up as U+0041 and U+3042.
    std::string bytes;
    std::u16string units;  // expected on success
    const char* failure;   // expected text of a failure, or null
  };
  // A trail byte in Shift_JIS can look like ASCII: in the third row the brace is the byte 7B, and
  // 96 7B together are the one character U+672C.
  const Case cases[] = {
      {"windows-1252", kStop, "caf\xE9 \x80", u"caf\u00E9 \u20AC", nullptr},
      {"ISO-8859-1", kStop, "\xE9\xFF", u"\u00E9\u00FF", nullptr},
      {"Shift_JIS", kStop, "\x93\xFA\x96{", u"\u65E5\u672C", nullptr},
      {"windows-949-2000", kStop, "\xC7\xD1\xB1\xB9", u"\uD55C\uAD6D", nullptr},
      {"UTF-16BE", kStop, std::string("\0A\x30\x42", 4), u"A\u3042", nullptr},
      {"US-ASCII", kStop, "", u"", nullptr},
      // FF is illegal in US-ASCII: every action but Escape stops there.
      {"US-ASCII", kStop, "A\xFF", u"", "CharacterSetResult: UErrorCode=12 [U_ILLEGAL_CHAR_FOUND] in ucnv_toUChars [\"\\xFF\"]"},
      {"US-ASCII", kSubstitute, "A\xFF", u"", "CharacterSetResult: UErrorCode=12 [U_ILLEGAL_CHAR_FOUND] in ucnv_toUChars [\"\\xFF\"]"},
      {"US-ASCII", kEscape, "A\xFF", u"A%XFF", nullptr},  // longer than the input: a second call
      // 85 40 is well-formed Shift_JIS but unassigned: substituted by U+FFFD.
      {"Shift_JIS", kStop, "\x82\xA0\x85\x40", u"", "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in ucnv_toUChars [\"\\x85\\x40\"]"},
      {"Shift_JIS", kSubstitute, "\x82\xA0\x85\x40", u"\u3042\uFFFD", nullptr},
      // A lead byte at the end is cut short, whatever the action.
      {"Shift_JIS", kSubstitute, "\x82\xA0\x82", u"", "CharacterSetResult: UErrorCode=11 [U_TRUNCATED_CHAR_FOUND] in ucnv_toUChars [\"\\x82\"]"},
      {"UTF-8", kStop, "A\xC3(", u"", "CharacterSetResult: UErrorCode=12 [U_ILLEGAL_CHAR_FOUND] in ucnv_toUChars [\"\\xC3\"]"},
      {"UTF-16LE", kSubstitute, std::string("A\0\0\xD8", 4), u"", "CharacterSetResult: UErrorCode=11 [U_TRUNCATED_CHAR_FOUND] in ucnv_toUChars [\"\\x00\\xD8\"]"},
  };
  for (const Case& c : cases) {
    // The action prints as its number. Rows that share both set and action, such as the two for
    // US-ASCII with kStop, get the same trace and are told apart by the values in the failure
    // message.
    SCOPED_TRACE(std::string(c.charset) + " " + std::to_string(c.action));
    ICUConverter converter(c.charset, c.action, true);
    // Filled beforehand so that both outcomes show: a success replaces the text and does not
    // append to it, so the row with empty input must end with an empty string and not with "kept".
    CopiedUString<UTF16> out(u"kept");
    // A conversion failure comes back as a value, unlike an open failure, which throws. A caller
    // that ignores the result would go on with the old content of the output.
    CharacterSetResult result = converter.ToUChars(Bytes(c.bytes), Bytes(c.bytes) + c.bytes.size(), out);
    if (c.failure != nullptr) {
      EXPECT_FALSE(result.Succeeded());
      EXPECT_STREQ(result.what(), c.failure);
      EXPECT_EQ(Str(out), u"kept");  // a failure leaves the output alone
    } else {
      EXPECT_TRUE(result.Succeeded()) << result.what();
      // A success carries a function name too. BytesToAndFromUTF8 below uses it to tell which
      // route a conversion took.
      EXPECT_EQ(result.Function(), "ucnv_toUChars");
      EXPECT_EQ(Str(out), c.units);
    }
  }
}

// Failures in this direction show the offending UTF-16 unit, such as \x00E9, where the decoding
// test shows raw bytes. An escape is written as {U+00E9}, eight bytes for one unit.
TEST(ICUConverter, UTF16ToBytesWithEachAction) {
  struct Case {
    const char* charset;
    Action action;
    std::u16string units;
    std::string bytes;    // expected on success
    const char* failure;  // expected text of a failure, or null
  };
  // The last row starts with U+00AD, which windows-1252 does have, so the conversion gets past it
  // and stops at U+FEFF. In US-ASCII both U+200B and U+00AD are unassigned, and the message names
  // the first one met.
  const Case cases[] = {
      {"windows-1252", kStop, u"caf\u00E9 \u20AC", "caf\xE9 \x80", nullptr},
      {"ISO-8859-1", kStop, u"\u00E9\u00FF", "\xE9\xFF", nullptr},
      {"Shift_JIS", kStop, u"\u65E5\u672C", "\x93\xFA\x96{", nullptr},
      {"windows-949-2000", kStop, u"\uD55C\uAD6D", "\xC7\xD1\xB1\xB9", nullptr},
      {"US-ASCII", kStop, u"", "", nullptr},
      {"US-ASCII", kStop, u"A\u00E9", "", "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in ucnv_fromUChars [\"\\x00E9\"]"},
      {"ISO-8859-1", kStop, u"x\u20AC", "", "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in ucnv_fromUChars [\"\\x20AC\"]"},
      {"US-ASCII", kEscape, u"A\u00E9", "A{U+00E9}", nullptr},
      {"US-ASCII", kSubstitute, u"A\u00E9\u3042", "A??", nullptr},
      // An unpaired surrogate is illegal: substitution stops there.
      {"US-ASCII", kSubstitute, u"A\xD800" u"B", "", "CharacterSetResult: UErrorCode=12 [U_ILLEGAL_CHAR_FOUND] in ucnv_fromUChars [\"\\xD800\"]"},
      {"windows-1252", kEscape, u"A\xD800" u"B", "A{U+D800}B", nullptr},
      // Unassigned default-ignorable characters (a zero-width space, a soft
      // hyphen) stop the conversion like any other.
      {"US-ASCII", kStop, u"a\u200B\u00ADb", "", "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in ucnv_fromUChars [\"\\x200B\"]"},
      {"windows-1252", kStop, u"\u00ADx\uFEFF", "", "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in ucnv_fromUChars [\"\\xFEFF\"]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " " + std::to_string(c.action));
    ICUConverter converter(c.charset, c.action, true);
    CopiedUString<UTF8> out("kept");
    CharacterSetResult result = converter.FromUChars(Text(c.units), out);
    if (c.failure != nullptr) {
      EXPECT_FALSE(result.Succeeded());
      EXPECT_STREQ(result.what(), c.failure);
      // The failing inputs all begin with a character that converts, so the unchanged output also
      // shows that no partial result is written.
      EXPECT_EQ(Str(out), "kept");
    } else {
      EXPECT_TRUE(result.Succeeded()) << result.what();
      EXPECT_EQ(result.Function(), "ucnv_fromUChars");
      EXPECT_EQ(Str(out), c.bytes);
    }
  }
}

TEST(ICUConverter, SizesBuffersForLongInputs) {
  // One unit per byte fits; an escape needs more and takes a second call.
  ICUConverter latin("windows-1252", kStop, true);
  // This string and the UTF-8 one below are reused from step to step, so a result must replace
  // what a longer or shorter one left behind.
  CopiedUString<UTF16> units;
  const std::string accented(1000, '\xE9');
  // ASSERT and not EXPECT, because comparing the text makes sense only after a successful
  // conversion.
  ASSERT_TRUE(latin.ToUChars(Bytes(accented), Bytes(accented) + 1000, units).Succeeded());
  EXPECT_EQ(Str(units), std::u16string(1000, u'\u00E9'));
  EXPECT_FALSE(units.IsInline());

  ICUConverter escapingAscii("US-ASCII", kEscape, true);
  const std::string high(300, '\xFF');
  ASSERT_TRUE(escapingAscii.ToUChars(Bytes(high), Bytes(high) + 300, units).Succeeded());
  // Four units for a byte: 300 bytes become 1200 units, far past the one unit per byte that
  // suffices for the accented text above.
  EXPECT_EQ(Str(units), Times(std::u16string(u"%XFF"), 300));

  CopiedUString<UTF8> bytes;
  const std::u16string e9(100, u'\u00E9');
  // 100 units become 800 bytes, as an escape takes eight. A buffer sized for one US-ASCII byte per
  // character cannot hold that.
  ASSERT_TRUE(escapingAscii.FromUChars(Text(e9), bytes).Succeeded());
  EXPECT_EQ(Str(bytes), Times(std::string("{U+00E9}"), 100));

  // Two bytes per character within (units + 10) x 2.
  ICUConverter shiftJIS("Shift_JIS", kSubstitute, true);
  // 1000 units give 2000 bytes, within (1000 + 10) x 2 = 2020.
  ASSERT_TRUE(shiftJIS.FromUChars(Text(std::u16string(1000, u'\u3042')), bytes).Succeeded());
  EXPECT_EQ(Str(bytes), Times(std::string("\x82\xA0"), 1000));
  // Str makes a copy that lives until the statement ends, so the same string can be the source of
  // the input and the output. The 2000 bytes grow to 3000, three for each U+3042.
  ASSERT_TRUE(shiftJIS.ToUTF8(Labelled("Shift_JIS", Str(bytes.Text())), bytes).Succeeded());
  EXPECT_EQ(Str(bytes), Times(std::string("\xE3\x81\x82"), 1000));

  // Short outputs stay in the string's own buffer.
  ASSERT_TRUE(latin.FromUChars(Text(std::u16string(u"abc")), bytes).Succeeded());
  // The same object held 3000 bytes just before, so a short result has to return to the inline
  // buffer and not stay in a heap block.
  EXPECT_TRUE(bytes.IsInline());
}

TEST(ICUConverter, RefusesInputsBeyondICULengths) {
  // Address space only: nothing is read, so no page is ever touched.
  const std::size_t size = (std::size_t{1} << 32) + 2;
  // With PROT_NONE a read from the range faults, so the length has to be refused before the data
  // is looked at. MAP_NORESERVE keeps the large mapping from claiming swap space.
  void* reserved = ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(reserved, MAP_FAILED);
  const auto* bytes = static_cast<const std::uint8_t*>(reserved);
  // A mapping starts on a page boundary, so its address is suitably aligned for char16_t.
  const auto* units = static_cast<const char16_t*>(reserved);
  // Counted in UTF-16 units this is 2^32 bytes, which is why the mapping is larger than 4 GiB and
  // not just 2 GiB.
  const std::size_t tooMany = std::size_t{1} << 31;  // INT32_MAX + 1

  ICUConverter latin("windows-1252", kStop, true);
  ICUConverter substituting("windows-1252", kSubstitute, false);
  CopiedUString<UTF16> wide(u"kept");
  CopiedUString<UTF8> narrow("kept");
  EncodedTextRange in{ConstData<48>(), bytes, bytes + tooMany};
  // The function named in a refusal is that of the route's first step. ToUTF8 therefore gives two
  // answers, one for kStop by way of UTF-16 and one for kSubstitute, which converts directly;
  // FromUTF8 with kStop begins by decoding the UTF-8.
  const std::pair<CharacterSetResult, const char*> cases[] = {
      {latin.ToUChars(bytes, bytes + tooMany, wide), "ucnv_toUChars"},
      {latin.FromUChars(UTextRange<UTF16>(units, units + tooMany), narrow), "ucnv_fromUChars"},
      {latin.ToUTF8(in, narrow), "ucnv_toUChars"},
      {substituting.ToUTF8(in, narrow), "ucnv_toAlgorithmic"},
      {latin.FromUTF8(UTextRange<UTF8>(reinterpret_cast<const char*>(bytes),
                                       reinterpret_cast<const char*>(bytes + tooMany)),
                      narrow),
       "ucnv_toUChars"},
  };
  for (const auto& [result, function] : cases) {
    // The expected message ends with the function name: there is no bracketed text, as no
    // offending unit was read.
    EXPECT_EQ(std::string(result.what()),
              std::string("CharacterSetResult: UErrorCode=8 [U_INDEX_OUTOFBOUNDS_ERROR] in ") + function);
  }
  // One check at the end covers all five calls, four of which were given the narrow string and one
  // the wide string.
  EXPECT_EQ(Str(wide), u"kept");
  EXPECT_EQ(Str(narrow), "kept");
  ::munmap(reserved, size);
}

TEST(ICUConverter, BytesToAndFromUTF8) {
  struct Case {
    const char* charset;
    Action action;
    bool toUTF8;        // ToUTF8 of `input`, else FromUTF8
    std::string input;
    std::string output;  // expected on success
    // An empty name means that the result names no ICU function: the UTF-8 converter's plain copy,
    // and the empty windows-1252 input.
    const char* function;  // the result's function name on success
    const char* failure;
  };
  // A failure may name another function than a success with the same action. FromUTF8 with
  // kSubstitute succeeds under ucnv_fromAlgorithmic, yet ill-formed input is reported under
  // ucnv_toUChars; a cut-short Shift_JIS input in the other direction is reported under
  // ucnv_toAlgorithmic.
  const Case cases[] = {
      // A UTF-8 converter copies, ill-formed bytes included.
      {"utf8", kStop, true, "\xFF\xC3", "\xFF\xC3", "", nullptr},
      {"utf8", kStop, false, "\xFF\xC3", "\xFF\xC3", "", nullptr},
      {"windows-1252", kStop, true, "", "", "", nullptr},
      // Stop and Escape go through UTF-16; Substitute converts directly.
      {"windows-1252", kStop, true, "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC", "ucnv_fromUChars", nullptr},
      {"windows-1252", kSubstitute, true, "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC", "ucnv_toAlgorithmic", nullptr},
      {"Shift_JIS", kSubstitute, true, "\x82\xA0\x85\x40", "\xE3\x81\x82\xEF\xBF\xBD", "ucnv_toAlgorithmic", nullptr},
      {"Shift_JIS", kSubstitute, true, "\x82\xA0\x82", "", "", "CharacterSetResult: UErrorCode=11 [U_TRUNCATED_CHAR_FOUND] in ucnv_toAlgorithmic [\"\\x82\"]"},
      {"Shift_JIS", kStop, true, "\x82\xA0\x85\x40", "", "", "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in ucnv_toUChars [\"\\x85\\x40\"]"},
      {"US-ASCII", kEscape, true, "A\xFF", "A%XFF", "ucnv_fromUChars", nullptr},
      {"windows-949-2000", kStop, true, "\xB0\xA1", "\xEA\xB0\x80", "ucnv_fromUChars", nullptr},
      {"windows-1252", kStop, false, "caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80", "ucnv_fromUChars", nullptr},
      {"windows-1252", kSubstitute, false, "caf\xC3\xA9 \xE2\x82\xAC\xE3\x81\x82", "caf\xE9 \x80?", "ucnv_fromAlgorithmic", nullptr},
      {"windows-1252", kEscape, false, "\xE3\x81\x82", "{U+3042}", "ucnv_fromUChars", nullptr},
      {"windows-1252", kStop, false, "\xE3\x81\x82", "", "", "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in ucnv_fromUChars [\"\\x3042\"]"},
      {"Shift_JIS", kStop, false, "\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96{", "ucnv_fromUChars", nullptr},
      // Ill-formed UTF-8 is refused by the UTF-8 converter, also when
      // substituting with stop-on-illegal.
      {"windows-1252", kStop, false, "A\xC3(", "", "", "CharacterSetResult: UErrorCode=12 [U_ILLEGAL_CHAR_FOUND] in ucnv_toUChars [\"\\xC3\"]"},
      {"US-ASCII", kSubstitute, false, "A\xC3(", "", "", "CharacterSetResult: UErrorCode=12 [U_ILLEGAL_CHAR_FOUND] in ucnv_toUChars [\"\\xC3\"]"},
      {"US-ASCII", kSubstitute, false, "A\xE2\x82", "", "", "CharacterSetResult: UErrorCode=11 [U_TRUNCATED_CHAR_FOUND] in ucnv_toUChars [\"\\xE2\\x82\"]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " " + std::to_string(c.action) + (c.toUTF8 ? " to" : " from"));
    ICUConverter converter(c.charset, c.action, true);
    CopiedUString<UTF8> out("kept");
    // ToUTF8 takes a labelled range because its input is in the converter's set. FromUTF8 takes a
    // plain one, as its input is UTF-8.
    CharacterSetResult result = c.toUTF8 ? converter.ToUTF8(Labelled(c.charset, c.input), out)
                                         : converter.FromUTF8(Text(c.input), out);
    if (c.failure != nullptr) {
      EXPECT_STREQ(result.what(), c.failure);
      EXPECT_EQ(Str(out), "kept");
    } else {
      EXPECT_TRUE(result.Succeeded()) << result.what();
      EXPECT_EQ(result.Function(), c.function);
      EXPECT_EQ(Str(out), c.output);
    }
  }

  // Without stop-on-illegal, substitution replaces ill-formed UTF-8 too.
  ICUConverter lenient("US-ASCII", kSubstitute, false);
  CopiedUString<UTF8> out;
  EXPECT_TRUE(lenient.FromUTF8(Text(std::string("A\xC3(")), out).Succeeded());
  // The lead byte C3 has no continuation, so it alone becomes one question mark and the
  // parenthesis after it is kept. The same bytes fail in the table above, where stop-on-illegal is
  // set.
  EXPECT_EQ(Str(out), "A?(");
}

TEST(ICUConverter, LabelsItsOutputWithItsCanonicalName) {
  const std::pair<const char*, const char*> cases[] = {
      {"cp1252", "windows-1252"},
      {"ascii", "ANSI_X3.4-1968"},
      {"korean", "windows-949-2000"},
      {"UTF8", "UTF-8"},
  };
  for (const auto& [name, label] : cases) {
    ICUConverter converter(name, kStop, true);
    EncodedData out;
    ASSERT_TRUE(converter.FromUTF8Labelled(Text(std::string("abc")), out).Succeeded()) << name;
    EXPECT_EQ(Str(out), "abc");
    // An alias must not reach the label, because Convert goes by it: a converter opened as "UTF8"
    // labels its output "UTF-8", the spelling under which Convert accepts text beyond US-ASCII.
    EXPECT_EQ(Str(out.Charset()), label);
  }

  // A failure leaves the output as it was.
  ICUConverter ascii("US-ASCII", kStop, true);
  const std::string old = "old";
  // Bytes and label are both given old values, since they must change together or not at all: old
  // bytes under a new label would be read in the wrong set.
  EncodedData out(ConstData<48>(UTextRange<UTF8>("x")), Bytes(old), Bytes(old) + 3);
  EXPECT_FALSE(ascii.FromUTF8Labelled(Text(std::string("\xC3\xA9")), out).Succeeded());
  EXPECT_EQ(Str(out), "old");
  EXPECT_EQ(Str(out.Charset()), "x");
}

TEST(ICUConverter, ConvertsBetweenTwoCharacterSets) {
  struct Case {
    const char* from;  // the input's converter
    // Separate from the converter's name because Convert looks at it too: a plain copy passes it
    // on, and for a UTF-8 source it decides whether text beyond US-ASCII is accepted.
    const char* label;  // the input's label
    const char* to;
    std::string input;
    std::string output;
    const char* outputLabel;
    const char* failure;
  };
  // "latin1" and "ISO-8859-1" both open as ISO_8859-1:1987, so E9 is copied and the output keeps
  // the label "latin1". The "utf8" row with "abc" is converted in spite of its label, as its bytes
  // are all US-ASCII.
  const Case cases[] = {
      // Same canonical name: copied under the input's label, unvalidated.
      {"UTF-8", "UTF-8", "utf8", "\xFF", "\xFF", "UTF-8", nullptr},
      {"latin1", "latin1", "ISO-8859-1", "\xE9", "\xE9", "latin1", nullptr},
      {"UTF-8", "UTF-8", "windows-1252", "\xC3\xA9\xE2\x82\xAC", "\xE9\x80", "windows-1252", nullptr},
      {"utf8", "utf8", "ISO-8859-1", "abc", "abc", "ISO_8859-1:1987", nullptr},
      {"Shift_JIS", "Shift_JIS", "UTF-8", "\x82\xA0", "\xE3\x81\x82", "UTF-8", nullptr},
      {"Shift_JIS", "Shift_JIS", "UTF-8", "", "", "UTF-8", nullptr},
      {"Shift_JIS", "Shift_JIS", "windows-949-2000", "\x82\xA0", "\xAA\xA2", "windows-949-2000", nullptr},
      {"windows-1252", "windows-1252", "US-ASCII", "a\xE9", "", "windows-1252",
       "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in ucnv_fromUChars [\"\\x00E9\"]"},
      {"US-ASCII", "US-ASCII", "UTF-8", "a\xFF", "", "US-ASCII",
       "CharacterSetResult: UErrorCode=12 [U_ILLEGAL_CHAR_FOUND] in ucnv_toUChars [\"\\xFF\"]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    ICUConverter source(c.from, kStop, true);
    ICUConverter target(c.to, kStop, true);
    const std::string old = "old";
    // The output starts with old bytes under the input's label. After a failure the bytes are gone
    // and this label is still there, whereas a failed FromUTF8Labelled keeps both.
    EncodedData out(ConstData<48>(UTextRange<UTF8>(c.label)), Bytes(old), Bytes(old) + 3);
    CharacterSetResult result = source.Convert(Labelled(c.label, c.input), target, out);
    if (c.failure != nullptr) {
      EXPECT_STREQ(result.what(), c.failure);
    } else {
      EXPECT_TRUE(result.Succeeded()) << result.what();
    }
    EXPECT_EQ(Str(out), c.output);  // released before converting
    EXPECT_EQ(Str(out.Charset()), c.outputLabel);
  }

  // A UTF-8 converter under a label other than "UTF-8" may carry US-ASCII
  // only.
  ICUConverter utf8("utf8", kStop, true);
  ICUConverter latin("ISO-8859-1", kStop, true);
  EncodedData out;
  // This refusal is thrown and not returned, so a caller of Convert has two kinds of failure to
  // handle. The call after it differs in the label alone and succeeds, turning C3 A9 into the
  // single byte E9.
  EXPECT_THROW(utf8.Convert(Labelled("utf8", "\xC3\xA9"), latin, out), NamedNotIANAUTF8Encoding);
  EXPECT_TRUE(utf8.Convert(Labelled("UTF-8", "\xC3\xA9"), latin, out).Succeeded());
  EXPECT_EQ(Str(out), "\xE9");
}

}  // namespace
