/*
 * Tests the registry wrappers from the owning key handle up to the readers and writers that take
 * UTF-8 names. StoreValues fills one key with well-formed and malformed values, and several tests
 * run different readers over that same set to compare their answers. Results come back in three
 * ways, as a status code, as true or false, or as an exception, and the tests fix which one
 * applies to each failure. Outputs are often preloaded with a marker, because a failed call must
 * leave them as they were. Each test creates its PrivateRegistry before any key, so handles held
 * in later locals are closed before it is destroyed.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors/charset_conversion_result.h"
#include "base/errors/windows_error.h"
#include "base/registry/registry_key.h"
#include "base/registry/registry_subkey.h"
#include "base/registry/registry_value.h"
#include "base/registry/registry_value_access.h"
#include "tests/base/files/file_test_support.h"
#include "tests/win32/registry_test_support.h"
#include "win32/error_codes.h"
#include "win32/registry.h"

using namespace win32;

namespace {

// Writes a value of any type and bytes below HKEY_CURRENT_USER, making the key.
void SetRaw(const char16_t* path, const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  // The size is passed exactly as given, so a value can be empty, odd-sized or unterminated, which
  // a text writer would not normally produce.
  ASSERT_EQ(RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// Lays the text out as the registry stores it, two bytes per unit with the low byte first. 0xD800
// becomes 00 D8. Without the terminator, "abc" takes 6 bytes, and with it 8.
std::vector<BYTE> Units(std::u16string_view text, bool withNul = true) {
  std::vector<BYTE> bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<BYTE>(unit & 0xFF));
    bytes.push_back(static_cast<BYTE>(unit >> 8));
  }
  if (withNul) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

// The caller owns the returned handle and must close it or hand it to a RegistryKey. A failed open
// is recorded as a test failure and returns null.
HKEY Open(const char16_t* path, REGSAM access = KEY_READ) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, access, &key), ERROR_SUCCESS);
  return key;
}

// The values every reader is tried on, all in HKEY_CURRENT_USER "Values".
struct StoredValue {
  const char16_t* name;
  DWORD type;
  // The exact bytes, which need not suit the type.
  std::vector<BYTE> data;
};

// Covers text with a missing, early or lone terminator, an odd byte count and no data at all, then
// numbers of the wrong width or byte order. "four bytes" has the size of a REG_DWORD but not the
// type. The embedded NUL needs an explicit length of 12 units, since the literal would otherwise
// end at "before".
std::vector<StoredValue> StoredValues() {
  return {
      {u"text", REG_SZ, Units(u"héllo")},
      {u"only NUL", REG_SZ, Units(u"")},
      {u"embedded NUL", REG_SZ, Units(std::u16string(u"before\0after", 12))},
      {u"no terminator", REG_SZ, Units(u"abc", false)},
      {u"odd size", REG_SZ, {'a', 0, 'b'}},
      {u"no data", REG_SZ, {}},
      {u"empty dword", REG_DWORD, {}},
      {u"dword", REG_DWORD, {0x2A, 0, 0, 0}},
      {u"short dword", REG_DWORD, {0x2A, 0}},
      {u"big endian", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 0x2A}},
      {u"qword", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}},
      {u"three bytes", REG_BINARY, {1, 2, 3}},
      {u"four bytes", REG_BINARY, {1, 2, 3, 4}},
      {u"lone surrogate", REG_SZ, Units(u"a\xD800")},
  };
}

// Every value goes into the same key, so a reader needs only that key open and a value name.
void StoreValues() {
  for (const StoredValue& value : StoredValues())
    SetRaw(u"Values", value.name, value.type, value.data);
}

std::string Utf8(const char16_t* text) {
  std::string out;
  for (; *text != 0; ++text) out += static_cast<char>(*text);  // ASCII names only
  return out;
}

}  // namespace

TEST(RegistryKey, OwnsOneHandleAndClosesIt) {
  PrivateRegistry registry;
  SetRaw(u"A", u"v", REG_DWORD, {1, 0, 0, 0});
  HKEY first = Open(u"A");
  HKEY second = Open(u"A");
  {
    // The wrapper takes over the raw handle. From here on the test uses the number only to probe
    // whether it is still open.
    Windows::RegistryKey key(first);
    key.Reset(second);  // closes the first
    // Closing a handle a second time fails with ERROR_INVALID_HANDLE, which serves as the proof
    // that Reset closed it. No key is opened in between, so the number cannot have been given out
    // again.
    EXPECT_EQ(RegCloseKey(first), ERROR_INVALID_HANDLE);
    // A move empties the source, so just one of the two objects closes the handle at the end of
    // the block.
    Windows::RegistryKey moved(std::move(key));
    EXPECT_FALSE(key);
    EXPECT_EQ(moved.Get(), second);
  }  // the second goes with its owner
  EXPECT_EQ(RegCloseKey(second), ERROR_INVALID_HANDLE);

  Windows::RegistryKey key(Open(u"A"));
  EXPECT_EQ(RegCloseKey(key.Get()), ERROR_SUCCESS);  // closed behind the owner's back
  try {
    // Close reports the failure by throwing but still lets go of the handle. The checks below find
    // the owner empty, and a second Close does nothing.
    key.Close();
    ADD_FAILURE() << "no error";
  } catch (const Windows::Error& error) {
    EXPECT_EQ(error.Code(), ERROR_INVALID_HANDLE);
  }
  EXPECT_FALSE(key);
  key.Close();  // nothing to close
}

TEST(RegistryKey, OpensCreatesAndTestsKeys) {
  PrivateRegistry registry;
  Windows::RegistryKey key;
  // One call creates all three levels, which is why the middle key "One\\Two" can be found below.
  EXPECT_EQ(Windows::CreateRegistryKey(HKEY_CURRENT_USER, u"One\\Two\\Three", key,
                                       REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr),
            ERROR_SUCCESS);
  // A copy of the number for later comparison. The key remains the owner.
  const HKEY created = key.Get();
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(Windows::RegistryKeyExists(HKEY_CURRENT_USER, u"One\\Two", KEY_READ));
  EXPECT_FALSE(Windows::RegistryKeyExists(HKEY_CURRENT_USER, u"One\\Four", KEY_READ));

  // A failed open leaves the key as it was; a successful one replaces it.
  EXPECT_EQ(Windows::TryOpenRegistryKey(HKEY_CURRENT_USER, u"Missing", key, KEY_READ),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key.Get(), created);
  EXPECT_EQ(Windows::TryOpenRegistryKey(HKEY_CURRENT_USER, u"One", key, KEY_READ), ERROR_SUCCESS);
  EXPECT_NE(key.Get(), created);
  // The replaced handle was closed as well as forgotten, so closing it here must fail.
  EXPECT_EQ(RegCloseKey(created), ERROR_INVALID_HANDLE);

  EXPECT_TRUE(Windows::OpenRegistryKey(HKEY_CURRENT_USER, u"One\\Two", KEY_READ));
  try {
    // The throwing form carries the same code that TryOpenRegistryKey returned for this missing
    // key.
    Windows::OpenRegistryKey(HKEY_CURRENT_USER, u"Missing", KEY_READ);
    ADD_FAILURE() << "no error";
  } catch (const Windows::Error& error) {
    EXPECT_EQ(error.Code(), ERROR_FILE_NOT_FOUND);
  }
}

TEST(RegistrySubkeys, EnumerateUntilNoMoreItems) {
  PrivateRegistry registry;
  // Created out of alphabetical order, so the order checked below cannot simply be the order of
  // creation.
  for (const char16_t* name : {u"Parent\\gamma", u"Parent\\Alpha", u"Parent\\BETA"}) {
    ASSERT_TRUE(Windows::EnsureRegistryKey(HKEY_CURRENT_USER, Text(Utf8(name))));
  }
  const Windows::RegistryKey parent =
      Windows::OpenRegistryKey(HKEY_CURRENT_USER, u"Parent", KEY_READ);
  std::vector<std::u16string> names;
  Windows::RegistrySubkeyInfo info;
  // False means only that the index is past the end. Other failures throw, so an error cannot pass
  // for a shorter list.
  for (DWORD index = 0; Windows::EnumerateRegistrySubkey(parent.Get(), index, info); ++index) {
    names.push_back(info.name);
    EXPECT_TRUE(info.keyClass.empty());
    // The high half of a current file time is not zero, so a zero would mean that the time was
    // never filled in.
    EXPECT_NE(info.lastWriteTime.dwHighDateTime, 0u);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Alpha", u"BETA", u"gamma"}));
  EXPECT_EQ(info.name, u"gamma");  // unchanged by the call past the end
  // The three subkeys have the indexes 0 to 2, which makes 3 the first one past the end. The Try
  // form returns that as a status code.
  EXPECT_EQ(Windows::TryEnumerateRegistrySubkey(parent.Get(), 3, info), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(Windows::TryEnumerateRegistrySubkey(parent.Get(), 0, info), ERROR_SUCCESS);
  EXPECT_EQ(info.name, u"Alpha");

  // A number that was never obtained from an open call, used to get a failure other than the end
  // of the list.
  const auto notOpen = reinterpret_cast<HKEY>(0x4444);
  EXPECT_EQ(Windows::TryEnumerateRegistrySubkey(notOpen, 0, info), ERROR_INVALID_HANDLE);
  try {
    Windows::EnumerateRegistrySubkey(notOpen, 0, info);
    ADD_FAILURE() << "no error";
  } catch (const Windows::Error& error) {
    EXPECT_EQ(error.Code(), ERROR_INVALID_HANDLE);
  }
}

TEST(RegistryValue, WideReadersKeepTheTextBeforeTheFirstNul) {
  PrivateRegistry registry;
  StoreValues();
  const Windows::RegistryKey key = Windows::OpenRegistryKey(HKEY_CURRENT_USER, u"Values", KEY_READ);

  // What ReadRegistryString returns or throws, and what
  // ReadRegistryStringValue leaves in a string that held "old".
  enum Outcome { kText, kEmpty, kWrongType, kMissing };
  struct Case {
    // Names one of the stored values, or "absent", which StoreValues does not write.
    const char16_t* name;
    Outcome outcome;
    std::u16string text;
  };
  const Case cases[] = {
      {u"text", kText, u"héllo"},
      {u"only NUL", kText, u""},
      {u"embedded NUL", kText, u"before"},
      {u"no terminator", kText, u"abc"},
      {u"odd size", kText, u"ab"},  // the odd byte completed by a zero byte
      {u"no data", kEmpty, u""},
      {u"empty dword", kEmpty, u""},  // emptiness is tested before the type
      {u"dword", kWrongType, u""},
      {u"three bytes", kWrongType, u""},
      {u"absent", kMissing, u""},
  };
  for (const Case& c : cases) {
    const std::string what = Utf8(c.name);
    // Each handler checks the expected outcome too, so an exception of the wrong kind fails under
    // the name of its case.
    try {
      const std::u16string text = ReadRegistryString(key.Get(), c.name);
      EXPECT_EQ(c.outcome, kText) << what;
      EXPECT_EQ(text, c.text) << what;
    } catch (const Windows::RegistryValueIsEmpty& error) {
      EXPECT_EQ(c.outcome, kEmpty) << what;
      EXPECT_STREQ(error.what(), "class Windows::RegistryValueIsEmpty");
    } catch (const Windows::WrongRegistryType& error) {
      EXPECT_EQ(c.outcome, kWrongType) << what;
      EXPECT_STREQ(error.what(), "class Windows::WrongRegistryType");
    } catch (const Windows::Error& error) {
      EXPECT_EQ(c.outcome, kMissing) << what;
      EXPECT_EQ(error.Code(), ERROR_FILE_NOT_FOUND) << what;
    }

    std::u16string out = u"old";
    // This reader returns success even for a value that is not text. Only a missing value gives an
    // error code.
    const DWORD status = Windows::ReadRegistryStringValue(key.Get(), c.name, out);
    EXPECT_EQ(status, c.outcome == kMissing ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS) << what;
    // The two readers part ways on empty data. "no data" makes ReadRegistryString throw but
    // empties the string here, while "empty dword" also throws there but leaves "old" here because
    // its type is not text.
    const bool isText = c.outcome == kText || std::u16string_view(c.name) == u"no data";
    EXPECT_EQ(out, isText ? c.text : u"old") << what;
  }
}

TEST(RegistryValue, RawQueriesReportTypeSizeAndShortBuffers) {
  PrivateRegistry registry;
  StoreValues();
  const Windows::RegistryKey key = Windows::OpenRegistryKey(HKEY_CURRENT_USER, u"Values", KEY_READ);
  // A null buffer of size 0 asks for the type and size alone.
  const Windows::RegistryValueInfo info =
      Windows::QueryRegistryValue(key.Get(), u"text", nullptr, 0);
  EXPECT_EQ(info.type, REG_SZ);
  // Five units and the terminator at two bytes each make 12 bytes.
  EXPECT_EQ(info.size, 12u);
  char16_t buffer[4];
  try {
    // Four units are 8 bytes, too few for the 12 stored, so the call throws instead of returning
    // part of the text.
    Windows::QueryRegistryValue(key.Get(), u"text", buffer, sizeof buffer);
    ADD_FAILURE() << "no error";
  } catch (const Windows::Error& error) {
    EXPECT_EQ(error.Code(), ERROR_MORE_DATA);
  }
}

TEST(RegistryValue, TrimAtNul) {
  // The lengths are explicit because a plain literal would end at its first NUL. "cut\\0here\\0"
  // is 9 units long, and everything from the first NUL on is dropped.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"", u""},
      {u"whole", u"whole"},
      {std::u16string(u"\0rest", 5), u""},
      {std::u16string(u"cut\0here\0", 9), u"cut"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Windows::TrimAtNul(text), expected);
}

TEST(RegistryValueAccess, Utf8ReadersAnswerTrueOnlyForTheirType) {
  PrivateRegistry registry;
  StoreValues();
  struct Case {
    const char* name;
    bool isString;
    std::string text;
    bool isDword;
  };
  // No value answers true to both readers. A REG_DWORD must have the right type and exactly 4
  // bytes, while any REG_SZ counts as text, even one with no data.
  const Case cases[] = {
      {"text", true, "h\xC3\xA9llo", false},
      {"only NUL", true, "", false},
      {"embedded NUL", true, "before", false},
      {"no terminator", true, "abc", false},
      {"odd size", true, "ab", false},
      {"no data", true, "", false},
      {"dword", false, "", true},
      {"short dword", false, "", false},  // not 4 bytes
      {"empty dword", false, "", false},
      {"big endian", false, "", false},
      {"qword", false, "", false},
      {"three bytes", false, "", false},
      {"four bytes", false, "", false},  // the right size, not REG_DWORD
      {"absent", false, "", false},
  };
  for (const Case& c : cases) {
    // Both outputs start with a known content, so a reader that answers false is also shown to
    // have written nothing.
    CopiedUString<UTF8> text("unchanged");
    EXPECT_EQ(Windows::GetRegistryString(HKEY_CURRENT_USER, "Values", Text(c.name), text),
              c.isString)
        << c.name;
    EXPECT_EQ(StringOf(text), c.isString ? c.text : "unchanged") << c.name;
    std::uint32_t number = 7;
    EXPECT_EQ(Windows::GetRegistryDword(HKEY_CURRENT_USER, "Values", Text(c.name), number),
              c.isDword)
        << c.name;
    // 0x2A is 42. The preloaded 7 must survive each refusal.
    EXPECT_EQ(number, c.isDword ? 42u : 7u) << c.name;
  }
  CopiedUString<UTF8> text;
  std::uint32_t number = 0;
  EXPECT_FALSE(Windows::GetRegistryString(HKEY_CURRENT_USER, "Missing", "text", text));
  EXPECT_FALSE(Windows::GetRegistryDword(HKEY_CURRENT_USER, "Missing", "dword", number));
  // A value named with a NUL is not the value named by the text before it.
  EXPECT_FALSE(Windows::GetRegistryString(HKEY_CURRENT_USER, "Values",
                                          Text(std::string("text\0x", 6)), text));
  // The same holds for a NUL in the key path, which must not be cut back to the existing "Values".
  EXPECT_FALSE(Windows::GetRegistryDword(HKEY_CURRENT_USER, Text(std::string("Values\0x", 8)),
                                         "dword", number));
  // Failed conversions throw, whether the stored text or the requested name is at fault, so false
  // stays reserved for a value that is missing or of another kind.
  EXPECT_THROW(Windows::GetRegistryString(HKEY_CURRENT_USER, "Values", "lone surrogate", text),
               WindowsCharacterSetResult);
  EXPECT_THROW(Windows::GetRegistryString(HKEY_CURRENT_USER, "Values", Text("\xFF"), text),
               WindowsCharacterSetResult);
}

TEST(RegistryValueAccess, QueryStringValueUpdatesTheSizeOnlyOnSuccess) {
  PrivateRegistry registry;
  StoreValues();
  std::uint32_t size = 0;
  ASSERT_TRUE(
      Windows::QueryRegistryStringValue(HKEY_CURRENT_USER, "Values", "text", nullptr, size));
  EXPECT_EQ(size, 12u);
  char16_t buffer[6] = {};
  // 10 bytes lack room for the terminator. The size keeps the caller's 10 and does not change to
  // the 12 needed, so a caller must ask with a null buffer to learn it.
  size = 10;  // too small
  EXPECT_FALSE(
      Windows::QueryRegistryStringValue(HKEY_CURRENT_USER, "Values", "text", buffer, size));
  EXPECT_EQ(size, 10u);
  size = sizeof buffer;
  EXPECT_TRUE(Windows::QueryRegistryStringValue(HKEY_CURRENT_USER, "Values", "text", buffer, size));
  EXPECT_EQ(std::u16string(buffer), u"héllo");
  // The REG_DWORD would fit into these 4 bytes exactly, so the refusal comes from its type.
  size = 4;
  EXPECT_FALSE(
      Windows::QueryRegistryStringValue(HKEY_CURRENT_USER, "Values", "dword", buffer, size));
  EXPECT_EQ(size, 4u);
}

TEST(RegistryValueAccess, WritersCreateTheWholePath) {
  PrivateRegistry registry;
  EXPECT_TRUE(Windows::SetRegistryString(HKEY_LOCAL_MACHINE, "Software\\Quillon\\New\\Deep", "Name",
                                         "v\xC3\xA4lue"));
  CopiedUString<UTF8> text;
  // Written and read with different letter case, since registry names are matched without regard
  // to case.
  EXPECT_TRUE(
      Windows::GetRegistryString(HKEY_LOCAL_MACHINE, "software\\quillon\\new\\deep", "NAME", text));
  EXPECT_EQ(StringOf(text), "v\xC3\xA4lue");
  std::uint32_t size = 0;
  ASSERT_TRUE(Windows::QueryRegistryStringValue(HKEY_LOCAL_MACHINE, "Software\\Quillon\\New\\Deep",
                                                "Name", nullptr, size));
  EXPECT_EQ(size, 12u);  // five units and the NUL

  // This key already exists as a parent of the one written above. Ensuring it again is a success.
  EXPECT_TRUE(Windows::EnsureRegistryKey(HKEY_LOCAL_MACHINE, "Software\\Quillon\\New"));
  EXPECT_TRUE(Windows::EnsureRegistryKey(HKEY_LOCAL_MACHINE, "Software\\Other\\Key"));
  EXPECT_TRUE(Windows::RegistryKeyExists(HKEY_LOCAL_MACHINE, u"Software\\Other\\Key", KEY_READ));

  // A NUL in a name is refused rather than cutting the name short.
  EXPECT_FALSE(
      Windows::SetRegistryString(HKEY_LOCAL_MACHINE, Text(std::string("Cut\0Off", 7)), "v", "x"));
  EXPECT_FALSE(Windows::EnsureRegistryKey(HKEY_LOCAL_MACHINE, Text(std::string("Cut\0Off", 7))));
  // Neither refused call left a key under the shortened name.
  EXPECT_FALSE(Windows::RegistryKeyExists(HKEY_LOCAL_MACHINE, u"Cut", KEY_READ));
  // 0xC3 starts a two-byte UTF-8 sequence that never ends, so the value cannot be converted.
  EXPECT_THROW(Windows::SetRegistryString(HKEY_LOCAL_MACHINE, "Software", "v", Text("\xC3")),
               WindowsCharacterSetResult);
}

TEST(RegistryValueAccess, AHiveThatMayNotBeWrittenGivesFalse) {
  PrivateRegistry registry;
  // Puts a first value into the machine hive, so that the file exists before its permissions are
  // changed.
  ASSERT_TRUE(Windows::SetRegistryString(HKEY_LOCAL_MACHINE, "Software\\Quillon", "v", "1"));
  ASSERT_EQ(::chmod(registry.MachineHive().c_str(), 0444), 0);
  // A byte copy of the hive, compared at the end to show that refused writes did not touch the
  // file.
  const std::string before = ReadText(registry.MachineHive());
  EXPECT_FALSE(Windows::SetRegistryString(HKEY_LOCAL_MACHINE, "Software\\Quillon", "v", "2"));
  EXPECT_FALSE(Windows::EnsureRegistryKey(HKEY_LOCAL_MACHINE, "Software\\Elsewhere"));
  // Nothing has to be written for a key that is already there, so this succeeds even on a
  // read-only hive.
  EXPECT_TRUE(Windows::EnsureRegistryKey(HKEY_LOCAL_MACHINE, "Software\\Quillon"));  // exists
  CopiedUString<UTF8> text;
  EXPECT_TRUE(Windows::GetRegistryString(HKEY_LOCAL_MACHINE, "Software\\Quillon", "v", text));
  EXPECT_EQ(StringOf(text), "1");
  EXPECT_EQ(ReadText(registry.MachineHive()), before);

  // A hive that does not parse answers false to every reader and writer.
  ASSERT_TRUE(Windows::SetRegistryString(HKEY_CURRENT_USER, "Software", "v", "ok"));
  WriteText(registry.UserHive(), "not a hive");
  // The refused write must not replace the unreadable content with a new hive, which the last
  // check confirms.
  EXPECT_FALSE(Windows::SetRegistryString(HKEY_CURRENT_USER, "Software", "v", "x"));
  EXPECT_FALSE(Windows::GetRegistryString(HKEY_CURRENT_USER, "Software", "v", text));
  EXPECT_EQ(ReadText(registry.UserHive()), "not a hive");
}
