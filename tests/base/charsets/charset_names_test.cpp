// Character-set names: the local alias table, ICU's canonical and IANA names,
// labelled data and the fixed-capacity name value.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "base/charsets/charset_names.h"
#include "base/charsets/encoded_data.h"
#include "base/strings/const_data.h"

namespace {

ConstData<48> Name(const char* text) { return ConstData<48>(UTextRange<UTF8>(text)); }

std::string Str(const ConstData<48>& data) {
  return std::string(data.Text().begin(), data.Text().end());
}

const std::uint8_t* Bytes(const char* text) { return reinterpret_cast<const std::uint8_t*>(text); }

TEST(ConstData, HoldsUpToItsCapacityFollowedByTwoNulBytes) {
  const std::string full(48, 'x');
  ConstData<48> data = Name("old");
  data.Assign(Bytes(full.data()), Bytes(full.data()) + 48);
  EXPECT_EQ(data.Length(), 48u);
  EXPECT_EQ(Str(data), full);
  EXPECT_EQ(data.begin()[48], 0);
  EXPECT_EQ(data.begin()[49], 0);
  EXPECT_EQ(std::strlen(data.CString()), 48u);

  // One byte more throws and keeps the value.
  const std::string over(49, 'y');
  EXPECT_THROW(data.Assign(Bytes(over.data()), Bytes(over.data()) + 49), ConstDataCapacityExceeded);
  EXPECT_EQ(Str(data), full);
  EXPECT_STREQ(ConstDataCapacityExceeded().what(), "class ConstDataCapacityExceeded");

  // A reversed range stores the empty text; a shorter text is terminated.
  data.Assign(Bytes(full.data()) + 3, Bytes(full.data()));
  EXPECT_TRUE(data.IsEmpty());
  EXPECT_STREQ(data.CString(), "");
  data.Assign(UTextRange<UTF8>("ab"));
  EXPECT_EQ(data.begin()[2], 0);
  EXPECT_EQ(data.begin()[3], 0);
  EXPECT_THROW(ConstData<8>(UTextRange<UTF8>("123456789")), ConstDataCapacityExceeded);
}

TEST(CharsetNames, NormaliseAndCompareWithTheLocalTable) {
  const std::pair<const char*, const char*> normalised[] = {
      {"Latin1", "iso-8859-1"},
      {"ISO-8859-1", "iso-8859-1"},  // folded, no alias needed
      {"Shift_JIS", "shift_jis"},
      {"ANSI_X3.4-1968", "us-ascii"},  // the first alias of the table
      {"US", "us-ascii"},              // the last
      {"iso_646.irv:1991", "us-ascii"},
      {"ISO_8859-1:1987", "iso-8859-1"},
      {"l1", "iso-8859-1"},
      {"latin", "latin"},  // a prefix of an alias is not the alias
      {"latin10", "latin10"},
      {"", ""},
  };
  for (const auto& [name, expected] : normalised) {
    EXPECT_EQ(Str(NormalizeCharsetName(Name(name))), expected) << name;
  }

  EXPECT_TRUE(SameCharsetName(Name("IBM367"), Name("US-ASCII")));
  EXPECT_TRUE(SameCharsetName(Name("cp819"), Name("ISO-8859-1")));
  EXPECT_TRUE(SameCharsetName(Name("UTF-8"), Name("utf-8")));
  EXPECT_FALSE(SameCharsetName(Name("utf8"), Name("UTF-8")));
  EXPECT_FALSE(SameCharsetName(Name("latin1"), Name("US-ASCII")));
}

TEST(CharsetNames, CanonicalAndIANANamesAsICUGivesThem) {
  struct Case {
    const char* name;
    const char* canonical;
    const char* iana;
  };
  const Case cases[] = {
      // ICU's IANA name is the registry's primary name.
      {"US-ASCII", "ANSI_X3.4-1968", "ANSI_X3.4-1968"},
      {"latin1", "ISO_8859-1:1987", "ISO_8859-1:1987"},
      {"utf8", "UTF-8", "UTF-8"},
      {"Shift_JIS", "Shift_JIS", "Shift_JIS"},
      // The Korean names are looked at first, with ICU's loose comparison,
      // whatever IANA name ICU has for them.
      {"ks_c_5601-1987", "windows-949-2000", "EUC-KR"},
      {"KS-C-5601-1987", "windows-949-2000", "EUC-KR"},
      {"windows-949", "windows-949-2000", "KS_C_5601-1987"},
      {"korean", "windows-949-2000", "KS_C_5601-1987"},
      {"ms949", "windows-949-2000", ""},
      {"x-KSC5601", "windows-949-2000", ""},
      // The Thai names count only where ICU has no IANA name.
      {"windows-874", "windows-874-2000", "windows-874-2000"},
      {"MS874", "windows-874-2000", "windows-874-2000"},
      {"x_windows_874", "windows-874-2000", "windows-874-2000"},
      {"TIS-620", "TIS-620", "TIS-620"},
      // Unknown everywhere: unchanged, and no IANA name.
      {"no-such-charset", "no-such-charset", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CanonicalCharsetName(c.name), c.canonical) << c.name;
    EXPECT_EQ(IANACharsetName(c.name), c.iana) << c.name;
  }
  // ICU's default converter on this platform is UTF-8.
  EXPECT_EQ(DefaultCharsetName(), "UTF-8");
}

TEST(EncodedData, KeepsUpTo64BytesInlineAndMovesHeapBlocks) {
  const std::string small(64, 'a');
  const std::string large(65, 'b');
  EncodedData inlineData(Name("US-ASCII"), Bytes(small.data()), Bytes(small.data()) + 64);
  EncodedData heapData(Name("UTF-8"), Bytes(large.data()), Bytes(large.data()) + 65);
  EXPECT_TRUE(inlineData.IsInline());
  EXPECT_EQ(inlineData.Capacity(), 64u);
  EXPECT_FALSE(heapData.IsInline());
  EXPECT_EQ(heapData.Capacity(), 65u);
  EXPECT_EQ(std::string(heapData.begin(), heapData.end()), large);

  // Moving a heap value hands the block over; the source is left empty.
  const std::uint8_t* block = heapData.begin();
  EncodedData moved(std::move(heapData));
  EXPECT_EQ(moved.begin(), block);
  EXPECT_EQ(Str(moved.Charset()), "UTF-8");
  EXPECT_TRUE(heapData.IsEmpty());
  EXPECT_TRUE(heapData.IsInline());

  // Move assignment releases the target's block and copies inline bytes.
  moved = std::move(inlineData);
  EXPECT_TRUE(moved.IsInline());
  EXPECT_EQ(std::string(moved.begin(), moved.end()), small);
  EXPECT_EQ(Str(moved.Charset()), "US-ASCII");
  EXPECT_TRUE(inlineData.IsEmpty());

  EncodedTextRange view = moved.Range();
  EXPECT_EQ(view.Length(), 64u);
  EXPECT_EQ(Str(view.charset), "US-ASCII");

  EncodedData reversed(Name("UTF-8"), Bytes(small.data()) + 2, Bytes(small.data()));
  EXPECT_TRUE(reversed.IsEmpty());
  EXPECT_STREQ(NamedNotIANAUTF8Encoding().what(), "class NamedNotIANAUTF8Encoding");
}

}  // namespace
