#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/registry/registry_value_access.h"
#include "base/settings/client_settings.h"
#include "base/settings/text_obfuscator.h"
#include "base/settings/voq_subsection_settings.h"
#include "base/settings/windows_setting_store.h"
#include "tests/win32/registry_test_support.h"
#include "win32/registry.h"

using namespace win32;
using WindowsPlatform::WindowsSettingIterator;
using WindowsPlatform::WindowsSettingStore;

namespace {

constexpr TimePoint kDate = 1'797'270'260'000'000;
constexpr TimePoint kLater = kDate + 3'600'000'000;

std::string Text(const UTextRange<UTF8>& range) { return std::string(range.begin(), range.end()); }
UTextRange<UTF8> Range(const std::string& text) {
  return UTextRange<UTF8>(text.data(), text.data() + text.size());
}

using Subsection = VOQSubsectionSettings<SettingStore<WindowsSettingIterator>>;

class SettingStoreTest : public ::testing::Test {
 protected:
  // The raw "value" of a setting of subsection Sub, or "<none>".
  static std::string Raw(const std::string& name, const char* valueName = "value") {
    CopiedUString<UTF8> out;
    if (!Windows::GetRegistryString(HKEY_CURRENT_USER, Range("Store\\Sub\\" + name), valueName,
                                    out)) {
      return "<none>";
    }
    return Text(out.Text());
  }
  static void PutRaw(const std::string& name, const char* valueName, const char* text) {
    ASSERT_TRUE(
        Windows::SetRegistryString(HKEY_CURRENT_USER, Range("Store\\Sub\\" + name), valueName, text));
  }
  // The names of the settings of subsection Sub.
  std::vector<std::string> Names(const char* subsection = "Sub") {
    std::vector<std::string> names;
    WindowsSettingIterator it;
    store_.IterateSubsection(it, subsection);
    for (; !it->AtEnd(); it->Next()) names.push_back(Text(it->Name()));
    return names;
  }

  PrivateRegistry registry_;
  WindowsSettingStore store_{HKEY_CURRENT_USER, "Store"};
  Subsection sub_{store_, "Sub"};
};

TEST_F(SettingStoreTest, WritesFollowTheEffectiveDate) {
  bool superseded = false;
  EXPECT_TRUE(store_.SetValue("Sub", "a", "one", kLater, &superseded));
  EXPECT_FALSE(superseded);
  EXPECT_EQ(Raw("a"), "one");

  // An earlier write loses and writes nothing.
  EXPECT_FALSE(store_.SetValue("Sub", "a", "two", kDate, &superseded));
  EXPECT_TRUE(superseded);
  EXPECT_EQ(Raw("a"), "one");

  // An earlier delete loses too, but answers true.
  superseded = false;
  EXPECT_TRUE(store_.DeleteValue("Sub", "a", kDate, &superseded));
  EXPECT_TRUE(superseded);
  EXPECT_EQ(Raw("a"), "one");

  superseded = false;
  EXPECT_TRUE(store_.DeleteValue("Sub", "a", kLater + 1'000'000, &superseded));
  EXPECT_FALSE(superseded);
  EXPECT_EQ(Raw("a"), "<none>");
  bool found = true;
  sub_.GetString("a", found);
  EXPECT_FALSE(found);

  // Value and date can be written alone.
  const std::string date = Raw("a", "effective date");
  EXPECT_TRUE(store_.SetValueOnly("Sub", "a", "three"));
  EXPECT_EQ(Raw("a"), "three");
  EXPECT_EQ(Raw("a", "effective date"), date);
  EXPECT_TRUE(store_.SetEffectiveDate("Sub", "a", kDate));
  EXPECT_EQ(Raw("a"), "three");
  EXPECT_NE(Raw("a", "effective date"), date);
}

TEST_F(SettingStoreTest, ProtectedNamesAreWrittenProtected) {
  // Key names ignore case, so another spelling reaches the same setting.
  for (const char* name : {"_VOQClient_Comm_ProxyPass", "_voqclient_comm_PROXYPASS"}) {
    for (bool dated : {true, false}) {
      SCOPED_TRACE(std::string(name) + (dated ? " dated" : " undated"));
      ASSERT_TRUE(dated ? store_.SetValue("Sub", name, "hunter2", kDate, nullptr)
                        : store_.SetValueOnly("Sub", name, "hunter2"));
      const std::string stored = Raw(name);
      EXPECT_EQ(stored.find("hunter2"), std::string::npos) << stored;
      EXPECT_TRUE(textobfuscator::ContainsObfuscationMarker(Range(stored)));
      EXPECT_TRUE(store_.DeleteSetting("Sub", name));
    }
  }
  ASSERT_TRUE(store_.SetValue("Sub", "_VOQClient_Comm_Proxy", "plain", kDate, nullptr));
  EXPECT_EQ(Raw("_VOQClient_Comm_Proxy"), "plain");
}

TEST_F(SettingStoreTest, TypedValuesRoundTrip) {
  bool found = false;
  ASSERT_TRUE(sub_.SetUInt32("u32", 4294967295u));
  EXPECT_EQ(Raw("u32"), "4294967295");
  EXPECT_EQ(sub_.GetUInt32("u32", found), 4294967295u);
  EXPECT_TRUE(found);

  ASSERT_TRUE(sub_.SetUInt64("u64", 18446744073709551615ull));
  EXPECT_EQ(sub_.GetUInt64("u64", found), 18446744073709551615ull);
  EXPECT_TRUE(found);

  ASSERT_TRUE(sub_.SetInt64("i64", -1));
  EXPECT_EQ(Raw("i64"), "18446744073709551615");
  EXPECT_EQ(sub_.GetInt64("i64", found, 0), 0);
  EXPECT_FALSE(found);
  EXPECT_EQ(sub_.GetInt64("i64", found, SubsectionStore::kAcceptUnsigned), -1);
  EXPECT_TRUE(found);
  ASSERT_TRUE(sub_.SetInt64("i64", 42));
  EXPECT_EQ(sub_.GetInt64("i64", found, 0), 42);
  EXPECT_TRUE(found);

  for (bool value : {true, false}) {
    ASSERT_TRUE(sub_.SetBool("flag", value));
    EXPECT_EQ(Raw("flag"), value ? "1" : "0");
    found = false;
    EXPECT_EQ(sub_.GetBool("flag", found), value);
    EXPECT_TRUE(found);
  }

  ASSERT_TRUE(sub_.SetFileLocation("where", FileLocation(UTextRange<UTF8>("C:\\data\\x.log"))));
  EXPECT_EQ(Text(sub_.GetFileLocation("where", found).TextRange()), "C:\\data\\x.log");
  EXPECT_TRUE(found);

  int status = 7;
  ASSERT_TRUE(sub_.SetStringWithoutDate("text", "hello"));
  EXPECT_EQ(Raw("text", "effective date"), "<none>");
  EXPECT_EQ(Text(sub_.GetString("text", found, &status).Text()), "hello");
  EXPECT_TRUE(found);
  EXPECT_EQ(status, 0);

  // A dated write stamps the current time.
  ASSERT_TRUE(sub_.SetString("text", "dated"));
  EXPECT_NE(Raw("text", "effective date"), "<none>");
}

TEST_F(SettingStoreTest, GettersRejectTextsTheyCannotConvert) {
  struct Case {
    const char* text;
    bool u32Found;
    bool u64Found;
    bool int64Found;
    bool boolFound;
  } cases[] = {
      {"2", true, true, true, false},
      {"4294967296", false, true, true, false},
      {"18446744073709551616", false, false, false, false},
      {"-5", false, false, true, false},
      {"", false, false, false, false},
      {"1x", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PutRaw("n", "value", c.text);
    bool found = !c.u32Found;
    sub_.GetUInt32("n", found);
    EXPECT_EQ(found, c.u32Found);
    found = !c.u64Found;
    const std::uint64_t u64 = sub_.GetUInt64("n", found);
    EXPECT_EQ(found, c.u64Found);
    if (!found) {
      EXPECT_EQ(u64, 0u);
    }
    found = !c.int64Found;
    sub_.GetInt64("n", found, SubsectionStore::kAcceptUnsigned);
    EXPECT_EQ(found, c.int64Found);
    found = !c.boolFound;
    EXPECT_FALSE(sub_.GetBool("n", found));
    EXPECT_EQ(found, c.boolFound);
  }
}

TEST_F(SettingStoreTest, MissingDeletedAndUnnamedSettingsAreNotFound) {
  PutRaw("deleted", "effective date", "Thu, 01 Jan 2026 00:00:00 GMT");
  PutRaw("undated", "value", "kept");
  int status = 7;
  for (const char* name : {"missing", "deleted", ""}) {
    SCOPED_TRACE(name);
    bool found = true;
    EXPECT_EQ(Text(sub_.GetString(name, found, &status).Text()), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(status, 7);
    found = true;
    EXPECT_EQ(sub_.GetUInt64(name, found), 0u);
    EXPECT_FALSE(found);
    found = true;
    EXPECT_TRUE(sub_.GetFileLocation(name, found).TextRange().IsEmpty());
    EXPECT_FALSE(found);
  }
  bool found = false;
  EXPECT_EQ(Text(sub_.GetString("undated", found).Text()), "kept");
  EXPECT_TRUE(found);

  WindowsSettingIterator it;
  EXPECT_FALSE(store_.FindSetting(it, "Sub", ""));
  EXPECT_EQ(it.Get(), nullptr);
  store_.FindSetting(it, "", "undated");
  EXPECT_EQ(it.Get(), nullptr);
  // Nothing can be written for an empty subsection or name.
  EXPECT_FALSE(store_.SetValue("Sub", "", "x", kDate, nullptr));
  EXPECT_FALSE(store_.SetValueOnly("", "a", "x"));
  EXPECT_EQ(Raw("", "value"), "<none>");
  EXPECT_TRUE(store_.DeleteSetting("Sub", ""));
}

TEST_F(SettingStoreTest, FindSettingCopyOwnsAnIndependentIterator) {
  PutRaw("a", "value", "1");
  WindowsSettingIterator copy;
  store_.FindSettingCopy(copy, "Sub", "a");
  ASSERT_NE(copy.Get(), nullptr);
  EXPECT_FALSE(copy->AtEnd());
  EXPECT_EQ(Text(copy->Value()), "1");

  WindowsSettingIterator moved(std::move(copy));
  EXPECT_EQ(copy.Get(), nullptr);
  EXPECT_EQ(Text(moved->Name()), "a");

  WindowsSettingIterator none;
  store_.FindSettingCopy(none, "Sub", "");
  EXPECT_EQ(none.Get(), nullptr);
}

TEST_F(SettingStoreTest, DeletionsOverSettings) {
  for (const char* name : {"abc", "abd", "ABx", "b", "ab"}) PutRaw(name, "value", "v");
  EXPECT_TRUE(store_.DeleteSettingsWithPrefix("Sub", "ab"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"ABx", "b"}));
  EXPECT_TRUE(store_.DeleteSettingsWithPrefix("Sub", "abcdef"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"ABx", "b"}));
  EXPECT_TRUE(store_.DeleteSettingsWithPrefix("Sub", ""));
  EXPECT_TRUE(Names().empty());

  for (const char* name : {"x", "y", "z"}) PutRaw(name, "value", "v");
  EXPECT_TRUE(store_.DeleteSetting("Sub", "y"));
  EXPECT_TRUE(store_.DeleteSetting("Sub", "missing"));
  EXPECT_TRUE(store_.DeleteSetting("Nowhere", "missing"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"x", "z"}));
  PutRaw("y", "value", "v");
  EXPECT_TRUE(store_.DeleteSubsectionSettings("Sub"));
  EXPECT_TRUE(Names().empty());
  EXPECT_TRUE(store_.DeleteSubsectionSettings("Nowhere"));
}

TEST_F(SettingStoreTest, WholeStoreOperations) {
  EXPECT_FALSE(store_.DeleteAllSettings());
  EXPECT_FALSE(store_.ClearAllEffectiveDates());

  for (const char* sub : {"Sub", "Other", "Third"}) {
    for (const char* name : {"a", "b", "c"}) {
      ASSERT_TRUE(store_.SetValue(sub, name, "v", kDate, nullptr));
    }
  }
  EXPECT_TRUE(sub_.ClearEffectiveDates());
  EXPECT_EQ(Raw("a", "effective date"), "<none>");
  EXPECT_EQ(Raw("a"), "v");

  EXPECT_TRUE(store_.ClearAllEffectiveDates());
  for (const char* sub : {"Other", "Third"}) {
    WindowsSettingIterator it;
    store_.IterateSubsection(it, sub);
    for (; !it->AtEnd(); it->Next()) EXPECT_EQ(it->EffectiveDate(), RegImpSetting::kNoDate);
  }
  EXPECT_TRUE(store_.DeleteAllSettings());
  for (const char* sub : {"Sub", "Other", "Third"}) EXPECT_TRUE(Names(sub).empty()) << sub;
}

TEST_F(SettingStoreTest, FlushesNeedTheKey) {
  EXPECT_FALSE(store_.FlushStore());
  EXPECT_FALSE(store_.FlushSubsection("Sub"));
  EXPECT_FALSE(store_.FlushSetting("Sub", "a"));
  EXPECT_FALSE(sub_.Flush());
  PutRaw("a", "value", "v");
  EXPECT_TRUE(store_.FlushStore());
  EXPECT_TRUE(sub_.Flush());
  EXPECT_TRUE(sub_.FlushSetting("a"));
  EXPECT_FALSE(sub_.FlushSetting("b"));
}

TEST_F(SettingStoreTest, ClientSettingsLiveUnderTheMachineStore) {
  const UTextRange<UTF8> path("Software\\Quillon\\TessaryClient\\Settings\\Client\\");
  auto put = [&](const char* name, const char* valueName, const char* text) {
    ASSERT_TRUE(Windows::SetRegistryString(HKEY_LOCAL_MACHINE, (path + UTextRange<UTF8>(name)).Text(),
                                           valueName, text));
  };
  put("_VOQClient_Cryptography_FipsMode", "value", "1");
  put("_VOQClient_Gone_Setting", "effective date", "Thu, 01 Jan 2026 00:00:00 GMT");

  CopiedUString<UTF8> value("before");
  bool found = false;
  EXPECT_TRUE(ReadClientSetting("_VOQClient_Cryptography_FipsMode", value, found));
  EXPECT_TRUE(found);
  EXPECT_EQ(Text(value.Text()), "1");
  for (const char* name : {"_VOQClient_Gone_Setting", "_VOQClient_Missing_Setting"}) {
    value = CopiedUString<UTF8>("before");
    EXPECT_FALSE(ReadClientSetting(name, value, found)) << name;
    EXPECT_FALSE(found);
    EXPECT_EQ(Text(value.Text()), "before");
  }

  EXPECT_TRUE(ClientSubsectionSettings().SetUInt32("_VOQClient_Test_Count", 12));
  EXPECT_EQ(ClientSubsectionSettings().GetUInt32("_VOQClient_Test_Count", found), 12u);
  EXPECT_TRUE(found);
  EXPECT_TRUE(ClientSettingStore().DeleteSetting("Client", "_VOQClient_Test_Count"));
}

}  // namespace
