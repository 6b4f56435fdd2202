#include "win32/registry_hive_format.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "win32/registry.h"
#include "win32/registry_name.h"

using namespace win32;

namespace {

RegistryHiveKey& MakeKey(RegistryHive& hive, const std::vector<std::u16string>& names) {
  RegistryKeyPath path;
  for (const std::u16string& name : names) path.push_back(FoldRegistryName(name));
  bool created = false;
  return hive.Create(path, names, created);
}

const RegistryHiveKey* FindKey(const RegistryHive& hive, const std::vector<std::u16string>& names) {
  RegistryKeyPath path;
  for (const std::u16string& name : names) path.push_back(FoldRegistryName(name));
  return hive.Find(path);
}

// The little-endian bytes of the units, with a NUL unit when asked.
std::vector<BYTE> Units(std::u16string_view text, bool withNul = true) {
  std::vector<BYTE> bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<BYTE>(unit & 0xFF));
    bytes.push_back(static_cast<BYTE>(unit >> 8));
  }
  if (withNul) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

struct ValueCase {
  std::u16string name;
  DWORD type;
  std::vector<BYTE> data;
};

}  // namespace

TEST(RegistryHiveFormat, EveryValueAndNameReadsBackExactly) {
  const std::vector<ValueCase> values = {
      {u"", REG_SZ, Units(u"the default value")},
      {u"@", REG_SZ, Units(u"a value named @, not the default")},
      {u"Plain", REG_SZ, Units(u"text")},
      {u"Empty text", REG_SZ, Units(u"")},
      {u"Quote\"and\\backslash", REG_SZ, Units(u"say \"hi\" \\ C:\\dir\\")},
      {u"[brackets]=;", REG_SZ, Units(u"[HKEY_LOCAL_MACHINE\\fake]")},
      {u"Größe ünïcödé", REG_SZ, Units(u"Grüße, 日本語, \U0001F600")},
      {u"controls\t\n\r", REG_SZ, Units(u"line1\nline2\ttab\x01")},
      {u"lone \xD800 surrogate", REG_SZ, Units(u"\xDC00 then \xD83D")},
      {u"embedded NUL", REG_SZ, Units(std::u16string(u"before\0after", 12))},
      {u"no terminator", REG_SZ, Units(u"abc", false)},
      {u"odd size", REG_SZ, {'a', 0, 'b'}},
      {u"no data at all", REG_SZ, {}},
      {u"expand", REG_EXPAND_SZ, Units(u"%HOME%\\x")},
      {u"multi", REG_MULTI_SZ, Units(std::u16string(u"one\0two\0", 8))},
      {u"binary", REG_BINARY, {0x00, 0x01, 0x7F, 0x80, 0xFF}},
      {u"empty binary", REG_BINARY, {}},
      {u"none", REG_NONE, {}},
      {u"dword", REG_DWORD, {0x2A, 0x00, 0x00, 0x00}},
      {u"dword max", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
      {u"short dword", REG_DWORD, {0x01, 0x02}},
      {u"big endian", REG_DWORD_BIG_ENDIAN, {0x00, 0x00, 0x00, 0x2A}},
      {u"qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
      {u"odd type", 0xFEDCBA98, {0xAB}},
      {u"long binary", REG_BINARY, std::vector<BYTE>(1000, 0x5A)},
      {std::u16string(kMaxRegistryValueNameLength, u'n'), REG_SZ, Units(u"longest name")},
  };
  RegistryHive hive;
  RegistryHiveKey& key = MakeKey(hive, {u"Software", u"Values"});
  for (const ValueCase& value : values)
    SetRegistryHiveValue(key, value.name, value.type, value.data);
  for (const char16_t* name : {u"Q\"uote", u"[bracket]", u"end]", u" spaced ", u"Ünïcödé",
                               u"\U0001F600", u"=;@\"", u"a/b", u"semi;colon"}) {
    SetRegistryHiveValue(MakeKey(hive, {u"Keys", name, u"Child"}), u"v", REG_DWORD, {1, 0, 0, 0});
  }
  MakeKey(hive, {u"Empty", u"Deep", u"Key"});

  const std::string text = FormatRegistryHive(hive, "HKEY_LOCAL_MACHINE");
  RegistryHive back;
  ASSERT_TRUE(ParseRegistryHive(text, "HKEY_LOCAL_MACHINE", back)) << text;
  EXPECT_TRUE(back == hive) << text;
  EXPECT_EQ(FormatRegistryHive(back, "HKEY_LOCAL_MACHINE"), text);
}

TEST(RegistryHiveFormat, WritesTheFormAnAdministratorReads) {
  RegistryHive hive;
  SetRegistryHiveValue(MakeKey(hive, {}), u"", REG_SZ, Units(u"root"));
  RegistryHiveKey& key = MakeKey(hive, {u"Software", u"Quillon"});
  SetRegistryHiveValue(key, u"Text", REG_SZ, Units(u"a \"b\" \\c\n"));
  SetRegistryHiveValue(key, u"Count", REG_DWORD, {0x2A, 0, 0, 0});
  SetRegistryHiveValue(key, u"Data", REG_BINARY, {1, 2, 0xFF});
  SetRegistryHiveValue(key, u"Q", REG_QWORD, {});
  EXPECT_EQ(FormatRegistryHive(hive, "HKEY_CURRENT_USER"),
            "; Registry hive HKEY_CURRENT_USER (UTF-8). Comments are not kept when the hive is "
            "written.\n"
            "\n[HKEY_CURRENT_USER]\n"
            "@=\"root\"\n"
            "\n[HKEY_CURRENT_USER\\Software]\n"
            "\n[HKEY_CURRENT_USER\\Software\\Quillon]\n"
            "\"Count\"=dword:0000002a\n"
            "\"Data\"=hex(3):01,02,ff\n"
            "\"Q\"=hex(b):\n"
            "\"Text\"=\"a \\\"b\\\" \\\\c\\u000a\"\n");
}

TEST(RegistryHiveFormat, ReadsWhatAnAdministratorMayWrite) {
  const std::string text =
      "\xEF\xBB\xBF; exported and edited by hand\r\n"
      "\r\n"
      "  [hkey_local_machine\\Software\\Quillon\\Agent]  \r\n"
      "\"Name\" = \"value\"\r\n"
      "\"Small\"=dword:2A\r\n"
      "\"Blob\"=hex:00,01,\\\r\n"
      "    02 , 03\r\n"
      "@=hex(2):41,00,00,00\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\quillon\\agent]\n"
      "\"NAME\"=\"replaced\"\n"
      "\"Escaped\"=\"\\u00e9\\\"\"";
  RegistryHive hive;
  ASSERT_TRUE(ParseRegistryHive(text, "HKEY_LOCAL_MACHINE", hive));
  ASSERT_NE(FindKey(hive, {u"software"}), nullptr);  // a parent is made by its child
  const RegistryHiveKey* key = FindKey(hive, {u"SOFTWARE", u"QUILLON", u"AGENT"});
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->names, (std::vector<std::u16string>{u"Software", u"Quillon", u"Agent"}));

  struct Expected {
    std::u16string name;  // folded
    std::u16string spelled;
    DWORD type;
    std::vector<BYTE> data;
  };
  const std::vector<Expected> expected = {
      {u"NAME", u"Name", REG_SZ, Units(u"replaced")},  // the later line wins, the name stays
      {u"SMALL", u"Small", REG_DWORD, {0x2A, 0, 0, 0}},
      {u"BLOB", u"Blob", REG_BINARY, {0, 1, 2, 3}},
      {u"", u"", REG_EXPAND_SZ, {0x41, 0, 0, 0}},
      {u"ESCAPED", u"Escaped", REG_SZ, Units(u"é\"")},
  };
  ASSERT_EQ(key->values.size(), expected.size());
  for (const Expected& value : expected) {
    const auto found = key->values.find(value.name);
    ASSERT_NE(found, key->values.end());
    EXPECT_EQ(found->second.name, value.spelled);
    EXPECT_EQ(found->second.type, value.type);
    EXPECT_EQ(found->second.data, value.data);
  }
}

TEST(RegistryHiveFormat, RefusesTextThatDoesNotParse) {
  const char* const texts[] = {
      "\"a\"=\"b\"\n",                                  // a value before any section
      "[HKEY_CURRENT_USER\\Software]\n",                // another root
      "[HKEY_LOCAL_MACHINEX]\n",                        // not the root's name
      "[HKEY_LOCAL_MACHINE\\Software\n",                // no closing bracket
      "[HKEY_LOCAL_MACHINE\\a\\\\b]\n",                 // an empty key name
      "[HKEY_LOCAL_MACHINE\\\\a]\n",                    // an empty key name first
      "[HKEY_LOCAL_MACHINE]\n\"a\"=\"b\n",              // unterminated text
      "[HKEY_LOCAL_MACHINE]\n\"a\"=\"b\" x\n",          // something after the text
      "[HKEY_LOCAL_MACHINE]\n\"a\"=\"\\q\"\n",          // an unknown escape
      "[HKEY_LOCAL_MACHINE]\n\"a\"=\"\\u12\"\n",        // a short unit escape
      "[HKEY_LOCAL_MACHINE]\n\"a\"=\"\\u12g4\"\n",      // a unit escape that is not hex
      "[HKEY_LOCAL_MACHINE]\na=\"b\"\n",                // an unquoted name
      "[HKEY_LOCAL_MACHINE]\n\"a\" \"b\"\n",            // no '='
      "[HKEY_LOCAL_MACHINE]\n\"a\"=\n",                 // no data
      "[HKEY_LOCAL_MACHINE]\n\"a\"=dword:\n",           // a number without digits
      "[HKEY_LOCAL_MACHINE]\n\"a\"=dword:123456789\n",  // more than 32 bits
      "[HKEY_LOCAL_MACHINE]\n\"a\"=dword:-1\n",         // a sign
      "[HKEY_LOCAL_MACHINE]\n\"a\"=hex(3):1\n",         // a byte of one digit
      "[HKEY_LOCAL_MACHINE]\n\"a\"=hex(3):zz\n",        // a byte that is not hex
      "[HKEY_LOCAL_MACHINE]\n\"a\"=hex(3):01,\n",       // a trailing comma
      "[HKEY_LOCAL_MACHINE]\n\"a\"=hex(3)01\n",         // no colon
      "[HKEY_LOCAL_MACHINE]\n\"a\"=hex():01\n",         // no type
      "[HKEY_LOCAL_MACHINE]\n\"a\"=hex(3):01,\\\n",     // a continuation at the end of the file
      "[HKEY_LOCAL_MACHINE]\n\"a\"=-\n",                // a deletion, which a hive cannot hold
      "[HKEY_LOCAL_MACHINE\\\xC3\x28]\n",               // a key name that is not UTF-8
      "[HKEY_LOCAL_MACHINE]\n\"\xFF\"=\"b\"\n",         // a value name that is not UTF-8
      "Windows Registry Editor Version 5.00\n",         // a header this format does not know
  };
  for (const char* text : texts) {
    RegistryHive hive;
    EXPECT_FALSE(ParseRegistryHive(text, "HKEY_LOCAL_MACHINE", hive)) << text;
  }
}

// The line a refusal names, as an editor numbers it: comments, blank lines,
// a byte order mark and CR LF ends counted as they stand, a value continued
// over several lines by its first.
TEST(RegistryHiveFormat, NamesTheFirstLineThatDoesNotParse) {
  const struct {
    const char* text;
    std::size_t line;
  } cases[] = {
      {"\"a\"=\"b\"\n", 1},
      {"\xEF\xBB\xBF; made by hand\r\n\r\n[HKEY_LOCAL_MACHINE]\r\n\"a\"=dword:zz\r\n", 4},
      {"[HKEY_LOCAL_MACHINE]\n\"a\"=\"caf\xE9\"\n\"b\"=\"x\"\n", 2},
      {"[HKEY_LOCAL_MACHINE]\n\"a\"=hex(3):01,\\\n  02,\\\n  0\n\"b\"=\"x\"\n", 2},
      {"[HKEY_LOCAL_MACHINE]\n\"a\"=hex(3):01,\\\n  02\n\"b\"=\"x\n", 4},
      {"[HKEY_LOCAL_MACHINE]\n\"a\"=\"b\"\n[HKEY_LOCAL_MACHINE\\Soft", 3},  // cut off
  };
  for (const auto& c : cases) {
    RegistryHive hive;
    std::size_t line = 0;
    EXPECT_FALSE(ParseRegistryHive(c.text, "HKEY_LOCAL_MACHINE", hive, &line)) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
  }
  // A text that parses leaves the number alone.
  RegistryHive hive;
  std::size_t line = 7;
  EXPECT_TRUE(ParseRegistryHive("[HKEY_LOCAL_MACHINE]\n\"a\"=\"b\"", "HKEY_LOCAL_MACHINE", hive,
                                &line));
  EXPECT_EQ(line, 7u);
}
