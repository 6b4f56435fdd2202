// Results of character-set work: their codes, names and exact texts.
#include <gtest/gtest.h>

#include <unicode/ucnv.h>

#include <cstdint>
#include <string>

#include "base/charsets/initialize_icu.h"
#include "base/errors/charset_conversion_result.h"
#include "base/errors/utf_conversions.h"

namespace {

// Checks results that pair an error code with the name of the function that gave it, and the text
// built from the two. Tables of cases run each result through its accessors, so code, success
// flag, what() and Message() must agree. Later tests follow the text's lifetime through repeated
// calls, copies, throws and assignment, then take results from real calls: a failed converter
// open, a strict conversion and the ICU start-up.
std::string Str(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }

TEST(ICUResult, CodesNamesAndTexts) {
  struct Case {
    std::int32_t code;
    const char* function;
    bool succeeded;
    const char* text;
  };
  // The sign of the code decides success: zero and negative codes, which ICU uses for warnings,
  // succeed, so -122 passes while 4 fails. A null or empty function name leaves out the " in"
  // part.
  const Case cases[] = {
      {U_ZERO_ERROR, nullptr, true, "UErrorCode=0 [U_ZERO_ERROR]"},
      {U_FILE_ACCESS_ERROR, "ucnv_open", false, "UErrorCode=4 [U_FILE_ACCESS_ERROR] in ucnv_open"},
      {U_AMBIGUOUS_ALIAS_WARNING, "ucnv_open", true,
       "UErrorCode=-122 [U_AMBIGUOUS_ALIAS_WARNING] in ucnv_open"},
      {1000000, "", false, "UErrorCode=1000000 [[BOGUS UErrorCode]]"},
      {-1000000, "", true, "UErrorCode=-1000000 [[BOGUS UErrorCode]]"},
  };
  for (const Case& c : cases) {
    ICUResult result(c.code, c.function);
    EXPECT_EQ(result.Succeeded(), c.succeeded) << c.text;
    EXPECT_EQ(result.Code(), c.code) << c.text;
    EXPECT_EQ(result.Description(), c.text);
    EXPECT_STREQ(result.what(), c.text);
    EXPECT_EQ(Str(result.Message()), c.text);
  }
  // The name ICU gives an unknown code has brackets of its own; Description adds a second pair,
  // hence the doubled ones in the table.
  EXPECT_EQ(ICUResult(1000000, "").ErrorName(), "[BOGUS UErrorCode]");
}

TEST(ICUResult, AFailedOpenReadsAsICUReportsIt) {
  // ICU calls return at once when the code passed in already holds a failure, so it has to start
  // as U_ZERO_ERROR.
  UErrorCode code = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("no-such-charset", &code);
  EXPECT_EQ(converter, nullptr);
  EXPECT_EQ(ICUResult(code, "ucnv_open").Description(),
            "UErrorCode=4 [U_FILE_ACCESS_ERROR] in ucnv_open");
}

TEST(CharacterSetResult, ListsTheOffendingUnitsInUpperCase) {
  const ICUResult failure(U_INVALID_CHAR_FOUND, "ucnv_fromUChars");
  const std::uint8_t bytes[] = {0xC3, 0x28};
  const char16_t surrogate[] = {0xD800};
  const char16_t accented[] = {0x00E9};
  struct Case {
    CharacterSetResult result;
    const char* units;
    const char* text;
  };
  // Each unit becomes \x and a fixed number of upper-case hex digits, two for a byte and four for
  // a char16_t: 0x28 gives \x28 although it is printable, and 0x00E9 gives \x00E9. With a count of
  // zero or less, or no units, the bracketed part is left out.
  const Case cases[] = {
      {CharacterSetResult(failure, bytes, 2), "\\xC3\\x28",
       "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in ucnv_fromUChars [\"\\xC3\\x28\"]"},
      {CharacterSetResult(failure, surrogate, 1), "\\xD800",
       "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in ucnv_fromUChars [\"\\xD800\"]"},
      {CharacterSetResult(failure, accented, 1), "\\x00E9",
       "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in ucnv_fromUChars [\"\\x00E9\"]"},
      {CharacterSetResult(failure, bytes, 0), "",
       "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in ucnv_fromUChars"},
      {CharacterSetResult(failure, bytes, -1), "",
       "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in ucnv_fromUChars"},
      {CharacterSetResult(failure), "",
       "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in ucnv_fromUChars"},
      {CharacterSetResult(), "", "CharacterSetResult: UErrorCode=0 [U_ZERO_ERROR]"},
      {CharacterSetResult(U_ILLEGAL_CHAR_FOUND, "ucnv_toUChars"), "",
       "CharacterSetResult: UErrorCode=12 [U_ILLEGAL_CHAR_FOUND] in ucnv_toUChars"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result.Units(), c.units) << c.text;
    EXPECT_EQ(c.result.Charset(), "");
    EXPECT_STREQ(c.result.what(), c.text);
    EXPECT_EQ(Str(c.result.Message()), c.text);
  }
  EXPECT_TRUE(CharacterSetResult().Succeeded());
  EXPECT_FALSE(CharacterSetResult(failure).Succeeded());

  // At most 127 units are listed.
  std::uint8_t many[127];
  for (std::uint8_t& b : many) b = 0xFF;
  // A byte takes four characters, so 127 of them give 508.
  EXPECT_EQ(CharacterSetResult(failure, many, 127).Units().size(), 127u * 4);
}

TEST(CharacterSetResult, TextIsBuiltOnceSoEarlierPointersStayValid) {
  const std::uint8_t bytes[] = {0x80};
  CharacterSetResult result(ICUResult(U_ILLEGAL_CHAR_FOUND, "ucnv_toUChars"), bytes, 1);
  const char* first = result.what();
  // Copied before the second call, so that a buffer rewritten in place would show up as a
  // difference.
  const std::string text = first;
  const char* second = result.what();
  // Both sides are const char*, so this compares addresses; the next line compares the characters.
  EXPECT_EQ(first, second);
  EXPECT_EQ(std::string(first), text);
  EXPECT_EQ(result.Message().begin(), first);

  // A copy has its own text, and a thrown copy reads the same.
  CharacterSetResult copy(result);
  EXPECT_NE(copy.what(), first);
  EXPECT_EQ(std::string(copy.what()), text);
  try {
    // The throw copies the object, and catching by reference to the base keeps its dynamic type,
    // so the derived text and type name are still found.
    throw result;
  } catch (const ICUResult& caught) {
    EXPECT_EQ(std::string(caught.what()), text);
    EXPECT_EQ(caught.TypeName(), std::string("class CharacterSetResult"));
  }

  // Assignment replaces the text with the new object's.
  ICUResult assigned(U_ZERO_ERROR, "");
  // Reading the text before the assignment makes sure one is already built, which the assignment
  // then has to replace.
  EXPECT_STREQ(assigned.what(), "UErrorCode=0 [U_ZERO_ERROR]");
  assigned = ICUResult(U_FILE_ACCESS_ERROR, "ucnv_open");
  EXPECT_STREQ(assigned.what(), "UErrorCode=4 [U_FILE_ACCESS_ERROR] in ucnv_open");
}

TEST(WindowsCharacterSetResult, CodesNamesAndTexts) {
  // Success follows the Windows code here: ICUCode() is 0, which would count as success by itself.
  const WindowsCharacterSetResult failed(1113, "TranscodeU16ToU8");
  EXPECT_FALSE(failed.Succeeded());
  EXPECT_EQ(failed.Code(), 1113);
  EXPECT_EQ(failed.ICUCode(), 0);
  EXPECT_EQ(failed.ErrorName(),
            "No mapping for the Unicode character exists in the target multi-byte code page.");
  const char* text =
      "WindowsCharacterSetResult: Error 1113 (No mapping for the Unicode character exists in the "
      "target multi-byte code page.) in TranscodeU16ToU8";
  EXPECT_EQ(failed.Description(), text);
  EXPECT_STREQ(failed.what(), text);
  EXPECT_EQ(failed.what(), failed.what());

  // Error 0 succeeds even when built as a failure report.
  const WindowsCharacterSetResult zero(0, "TranscodeU8ToU16");
  EXPECT_TRUE(zero.Succeeded());
  EXPECT_EQ(zero.Description(),
            "WindowsCharacterSetResult: Error 0 (The operation completed successfully.) in "
            "TranscodeU8ToU16");
  // A code without a system text has an empty name; no function, no " in".
  EXPECT_EQ(WindowsCharacterSetResult(4294967295u, nullptr).Description(),
            "WindowsCharacterSetResult: Error 4294967295 ()");
}

TEST(WindowsCharacterSetResult, IsWhatAStrictConversionThrows) {
  // A high surrogate with no low one after it has no UTF-8 form, so the strict conversion refuses
  // it.
  const char16_t lone[] = {0xD800};
  try {
    TranscodeU16ToU8(UTextRange<UTF16>(lone, lone + 1));
    FAIL() << "a lone surrogate converted";
  } catch (const CharacterSetResult& result) {
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(result.Code(), 1113);
    EXPECT_EQ(result.Function(), "TranscodeU16ToU8");
    EXPECT_STREQ(result.TypeName(), "class WindowsCharacterSetResult");
  }
}

TEST(InitializeICU, SucceedsUnderItsFunctionName) {
  // The function name is kept on success too, so the description still ends in " in u_init".
  ICUResult result = InitializeICU();
  EXPECT_TRUE(result.Succeeded());
  EXPECT_EQ(result.Function(), "u_init");
  EXPECT_EQ(result.Description(), "UErrorCode=0 [U_ZERO_ERROR] in u_init");
  EXPECT_STREQ(InvalidTextEncoding().what(), "class InvalidTextEncoding");
}

}  // namespace
