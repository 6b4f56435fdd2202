#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors/charset_conversion_result.h"
#include "base/registry/registry_key.h"
#include "base/registry/registry_value_access.h"
#include "base/settings/windows_setting.h"
#include "base/time/date_text.h"
#include "base/time/local_time_zone.h"
#include "tests/win32/registry_test_support.h"
#include "win32/error_codes.h"
#include "win32/fault_injection.h"
#include "win32/registry.h"

using namespace win32;

namespace {

constexpr char kSubsection[] = "Store\\Sub";
constexpr char kKey[] = "Store\\Sub\\alpha";
constexpr char16_t kWideKey[] = u"Store\\Sub\\alpha";
// Mon, 14 Dec 2026 17:44:20 UTC.
constexpr TimePoint kDate = 1'797'270'260'000'000;
constexpr TimePoint kSecond = 1'000'000;

std::string Text(const UTextRange<UTF8>& range) { return std::string(range.begin(), range.end()); }

std::vector<BYTE> Units(std::u16string_view text) {
  std::vector<BYTE> bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<BYTE>(unit & 0xFF));
    bytes.push_back(static_cast<BYTE>(unit >> 8));
  }
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

void SetRaw(const char16_t* path, const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

std::string DateText(TimePoint date) { return Text(FormatTimePoint(date, LocalTimeZone()).Text()); }

// What the registry holds for the setting: "-" for a missing value.
struct Stored {
  std::string value;
  std::string date;
  bool operator==(const Stored&) const = default;
};

Stored ReadStored(const char* keyPath = kKey) {
  Stored stored{"-", "-"};
  CopiedUString<UTF8> text;
  if (Windows::GetRegistryString(HKEY_CURRENT_USER, keyPath, "value", text)) stored.value = Text(text);
  if (Windows::GetRegistryString(HKEY_CURRENT_USER, keyPath, "effective date", text)) {
    stored.date = Text(text);
  }
  return stored;
}

bool KeyExists(const char16_t* path) {
  return Windows::RegistryKeyExists(HKEY_CURRENT_USER, path, KEY_READ);
}

WindowsSetting Alpha() { return WindowsSetting(HKEY_CURRENT_USER, kSubsection, "alpha"); }

class SettingRecordTest : public ::testing::Test {
 protected:
  PrivateRegistry registry_;
};

TEST_F(SettingRecordTest, ValueAndDateAreWrittenAndReadBack) {
  auto setting = Alpha();
  EXPECT_EQ(Text(setting.KeyPath()), kKey);
  EXPECT_EQ(setting.EffectiveDate(), RegImpSetting::kNoDate);
  bool superseded = true;
  ASSERT_TRUE(setting.SetValue("héllo", kDate, &superseded));
  EXPECT_FALSE(superseded);
  EXPECT_EQ(ReadStored(), (Stored{"héllo", DateText(kDate)}));

  auto fresh = Alpha();
  EXPECT_TRUE(fresh.Exists());
  EXPECT_FALSE(fresh.IsDeleted());
  EXPECT_EQ(Text(fresh.Value()), "héllo");
  EXPECT_EQ(fresh.EffectiveDate(), kDate);
}

// The date is stored in whole seconds, cut and never rounded; the object that
// wrote it keeps the exact date.
TEST_F(SettingRecordTest, StoredDateIsCutToTheSecond) {
  for (const TimePoint micros : {TimePoint{0}, TimePoint{700'000}, TimePoint{999'999}}) {
    PrivateRegistry registry;
    auto setting = Alpha();
    ASSERT_TRUE(setting.SetValue("x", kDate + micros, nullptr));
    EXPECT_EQ(setting.EffectiveDate(), kDate + micros);
    EXPECT_EQ(Alpha().EffectiveDate(), kDate) << micros;
  }
}

// Dates at and past the ends of the years the date text keeps (0 to 9999 of
// the local zone), in UTC and in a zone east of it: each is stored so that it
// reads back, as the nearest end when it lies past one, and the stored date
// keeps ruling: an earlier write is superseded, one at the same date is not.
TEST_F(SettingRecordTest, DatesPastTheYearsOfTheTextAreKeptAtTheirEnds) {
  constexpr TimePoint kMax = std::numeric_limits<TimePoint>::max();
  constexpr TimePoint kMin = std::numeric_limits<TimePoint>::min();
  // 9999-12-31 23:59:59 and 0000-01-01 00:00:00, UTC.
  constexpr TimePoint kLastSecond = 253'402'300'799 * kSecond;
  constexpr TimePoint kFirstSecond = -62'167'219'200 * kSecond;
  constexpr TimePoint kNine = 9 * 3600 * kSecond;
  struct Case {
    const char* zone;
    TimePoint date;
    TimePoint kept;
    // Whether a date a second before the kept one is earlier as stored: at
    // the first second there is no earlier one.
    bool earlierLoses;
  };
  const Case cases[] = {
      {"UTC", kLastSecond, kLastSecond, true},
      {"UTC", kLastSecond + kSecond, kLastSecond, true},
      {"UTC", kMax, kLastSecond, true},
      {"UTC", kFirstSecond + kSecond, kFirstSecond + kSecond, true},
      {"UTC", kFirstSecond, kFirstSecond, false},
      {"UTC", kFirstSecond - 1, kFirstSecond, false},
      {"UTC", kMin, kFirstSecond, false},
      // Nine hours east, the last second of 9999 in UTC is in 10000 already,
      // and the second before year 0 in UTC is in year 0.
      {"Asia/Tokyo", kLastSecond - kNine, kLastSecond - kNine, true},
      {"Asia/Tokyo", kLastSecond, kLastSecond - kNine, true},
      {"Asia/Tokyo", kMax, kLastSecond - kNine, true},
      {"Asia/Tokyo", kFirstSecond - kSecond, kFirstSecond - kSecond, true},
      {"Asia/Tokyo", kFirstSecond - kNine - 1, kFirstSecond - kNine, false},
      {"Asia/Tokyo", kMin, kFirstSecond - kNine, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zone << " " << c.date);
    ScopedEnvironment zone("TZ", c.zone);
    const std::int32_t offset = std::string(c.zone) == "UTC" ? 0 : 9 * 3600;
    if (LocalTimeZone().offsetSeconds != offset) GTEST_SKIP() << "no zone data for " << c.zone;
    for (const bool deletion : {false, true}) {
      PrivateRegistry registry;
      auto setting = Alpha();
      bool superseded = true;
      ASSERT_TRUE(deletion ? setting.MarkDeleted(c.date, &superseded)
                           : setting.SetValue("far", c.date, &superseded));
      EXPECT_FALSE(superseded);
      EXPECT_EQ(Alpha().EffectiveDate(), c.kept) << ReadStored().date;
      EXPECT_EQ(Alpha().IsDeleted(), deletion);

      EXPECT_EQ(Alpha().SetValue("earlier", c.kept - kSecond, &superseded), !c.earlierLoses);
      EXPECT_EQ(superseded, c.earlierLoses);
      superseded = true;
      EXPECT_TRUE(Alpha().SetValue("again", c.date, &superseded));
      EXPECT_FALSE(superseded);
      EXPECT_EQ(ReadStored().value, "again");
      EXPECT_EQ(Alpha().EffectiveDate(), c.kept);
    }
  }
}

// Writers in two zones: the stored date is compared as it reads back, and
// only the new date is held to the years its text keeps in the new writer's
// zone. A deletion dated at the end of time in UTC stays past every later
// write from nine hours east, whose own text cannot go past its zone's end
// of 9999; dates within the years compare as they are, whatever the zones.
TEST_F(SettingRecordTest, AStoredDateIsComparedAsItReadsInAnotherZone) {
  constexpr TimePoint kMax = std::numeric_limits<TimePoint>::max();
  constexpr TimePoint kMin = std::numeric_limits<TimePoint>::min();
  constexpr TimePoint kLastSecond = 253'402'300'799 * kSecond;  // 9999-12-31 23:59:59 UTC
  constexpr TimePoint kFirstSecond = -62'167'219'200 * kSecond;  // 0000-01-01 00:00:00 UTC
  constexpr TimePoint kNine = 9 * 3600 * kSecond;
  struct Case {
    const char* firstZone;
    TimePoint first;  // deleted as of this date
    const char* secondZone;
    TimePoint second;  // then written as of this one
    bool superseded;
  };
  const Case cases[] = {
      {"UTC", kMax, "Asia/Tokyo", kLastSecond - 3600 * kSecond, true},
      {"UTC", kMax, "Asia/Tokyo", kMax, true},
      {"UTC", kMax, "UTC", kMax, false},
      {"Asia/Tokyo", kMax, "UTC", kLastSecond - kNine, false},
      {"Asia/Tokyo", kMax, "UTC", kLastSecond - kNine - kSecond, true},
      {"Asia/Tokyo", kMax, "UTC", kMax, false},
      {"Asia/Tokyo", kMin, "UTC", kMin, false},
      {"UTC", kMin, "Asia/Tokyo", kFirstSecond - kNine, true},
      {"UTC", kDate, "Asia/Tokyo", kDate, false},
      {"UTC", kDate, "Asia/Tokyo", kDate - kSecond, true},
      {"Asia/Tokyo", kDate, "UTC", kDate - kSecond, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstZone << " " << c.first << ", " << c.secondZone
                                    << " " << c.second);
    PrivateRegistry registry;
    {
      ScopedEnvironment zone("TZ", c.firstZone);
      if (std::string(c.firstZone) != "UTC" && LocalTimeZone().offsetSeconds != 9 * 3600) {
        GTEST_SKIP() << "no zone data for " << c.firstZone;
      }
      ASSERT_TRUE(Alpha().MarkDeleted(c.first, nullptr));
    }
    const std::string stored = ReadStored().date;
    ScopedEnvironment zone("TZ", c.secondZone);
    if (std::string(c.secondZone) != "UTC" && LocalTimeZone().offsetSeconds != 9 * 3600) {
      GTEST_SKIP() << "no zone data for " << c.secondZone;
    }
    bool superseded = !c.superseded;
    EXPECT_EQ(Alpha().SetValue("later", c.second, &superseded), !c.superseded);
    EXPECT_EQ(superseded, c.superseded);
    EXPECT_EQ(Alpha().IsDeleted(), c.superseded);
    if (c.superseded) {
      EXPECT_EQ(ReadStored().date, stored);
    }
  }
}

// The stored text cuts a date to the second toward 1970, so before 1970 it
// keeps a date later than one with a fraction of a second: a write at that
// same date again is still not superseded, an earlier one is.
TEST_F(SettingRecordTest, ARewriteAtTheSameDateIsNeverSuperseded) {
  // Sun, 20 Jul 1969 20:17:40 UTC and Mon, 14 Dec 2026 17:44:20 UTC.
  for (const TimePoint whole : {TimePoint{-14'182'940} * kSecond, kDate}) {
    for (const TimePoint fraction : {TimePoint{0}, TimePoint{1}, TimePoint{500'000},
                                     TimePoint{-1}, TimePoint{-500'000}}) {
      const TimePoint date = whole + fraction;
      SCOPED_TRACE(testing::Message() << date);
      for (const bool deletion : {false, true}) {
        PrivateRegistry registry;
        ASSERT_TRUE(Alpha().SetValue("first", date, nullptr));
        bool superseded = true;
        EXPECT_TRUE(deletion ? Alpha().MarkDeleted(date, &superseded)
                             : Alpha().SetValue("second", date, &superseded));
        EXPECT_FALSE(superseded);
        EXPECT_EQ(ReadStored().value, deletion ? "-" : "second");
        EXPECT_FALSE(Alpha().SetValue("earlier", date - kSecond, &superseded));
        EXPECT_TRUE(superseded);
      }
    }
  }
}

// Stored date D; a write or deletion dated D + offset.
TEST_F(SettingRecordTest, EarlierDatesAreSuperseded) {
  struct Case {
    bool deletion;
    TimePoint offset;
    bool result;
    bool superseded;
    const char* value;  // stored afterwards
    TimePoint date;     // stored afterwards
  };
  const Case cases[] = {
      {false, 0, true, false, "new", kDate},
      {false, -1, false, true, "old", kDate},
      {false, kSecond, true, false, "new", kDate + kSecond},
      {true, 0, true, false, "-", kDate},
      {true, -1, true, true, "old", kDate},
      {true, kSecond, true, false, "-", kDate + kSecond},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.deletion << " " << c.offset);
    PrivateRegistry registry;
    ASSERT_TRUE(Alpha().SetValue("old", kDate, nullptr));
    auto setting = Alpha();
    bool superseded = !c.superseded;
    const bool result = c.deletion ? setting.MarkDeleted(kDate + c.offset, &superseded)
                                   : setting.SetValue("new", kDate + c.offset, &superseded);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(superseded, c.superseded);
    EXPECT_EQ(ReadStored(), (Stored{c.value, DateText(c.date)}));
    auto fresh = Alpha();
    EXPECT_EQ(fresh.IsDeleted(), std::string(c.value) == "-");
    EXPECT_TRUE(fresh.Exists());
  }
}

// A dated write of the record alone reaches the hive file in one write; when
// that write fails, the answer is false, the file keeps what it held and the
// object learns it again.
TEST_F(SettingRecordTest, ADatedWriteIsOneWriteOfTheHive) {
  for (const bool deletion : {false, true}) {
    SCOPED_TRACE(deletion ? "delete" : "set");
    PrivateRegistry registry;
    ASSERT_TRUE(Alpha().SetValue("old", kDate, nullptr));
    const auto write = [deletion](WindowsSetting& setting, TimePoint date) {
      return deletion ? setting.MarkDeleted(date, nullptr) : setting.SetValue("new", date, nullptr);
    };
    auto failing = Alpha();
    win32::InjectFault(win32::FaultPoint::Rename, EIO);
    EXPECT_FALSE(write(failing, kDate + kSecond));
    win32::ClearFaults();
    EXPECT_EQ(ReadStored(), (Stored{"old", DateText(kDate)}));
    EXPECT_EQ(failing.EffectiveDate(), kDate);
    EXPECT_EQ(Text(failing.Value()), "old");
    EXPECT_FALSE(failing.IsDeleted());

    auto setting = Alpha();
    win32::InjectFault(win32::FaultPoint::Rename, EIO, 1);  // a second write would fail
    EXPECT_TRUE(write(setting, kDate + kSecond));
    win32::ClearFaults();
    EXPECT_EQ(ReadStored(), (Stored{deletion ? "-" : "new", DateText(kDate + kSecond)}));
  }
}

// Without a readable stored date, every date writes, however early.
TEST_F(SettingRecordTest, UnreadableStoredDateNeverSupersedes) {
  const std::vector<std::pair<const char*, std::vector<BYTE>>> dates = {
      {"none", {}},
      {"not a date", Units(u"yesterday")},
      {"no zone", Units(u"Mon, 14 Dec 2026 17:44:20")},
      {"empty", Units(u"")},
      {"bad UTF-16", {0x00, 0xD8, 0x41, 0x00, 0, 0}},
      {"REG_DWORD", {1, 0, 0, 0}},
  };
  for (const auto& [label, data] : dates) {
    for (const bool deletion : {false, true}) {
      SCOPED_TRACE(std::string(label) + (deletion ? " delete" : " set"));
      PrivateRegistry registry;
      SetRaw(kWideKey, u"value", REG_SZ, Units(u"old"));
      if (!data.empty()) {
        SetRaw(kWideKey, u"effective date", std::string(label) == "REG_DWORD" ? REG_DWORD : REG_SZ,
               data);
      }
      auto setting = Alpha();
      EXPECT_EQ(setting.EffectiveDate(), RegImpSetting::kNoDate);
      bool superseded = true;
      EXPECT_TRUE(deletion ? setting.MarkDeleted(0, &superseded)
                           : setting.SetValue("new", 0, &superseded));
      EXPECT_FALSE(superseded);
      EXPECT_EQ(ReadStored(), (Stored{deletion ? "-" : "new", DateText(0)}));
    }
  }
}

// What a fresh object learns from what the key holds.
TEST_F(SettingRecordTest, StatesFollowTheStoredValues) {
  struct Case {
    const char* label;
    bool makeKey;
    DWORD valueType;  // 0: no "value"
    bool date;
    bool exists;
    bool deleted;
    const char* value;
    std::uint32_t valueState;
  };
  const Case cases[] = {
      {"missing key", false, 0, false, false, false, "", RegImpSetting::kAbsent},
      {"empty key", true, 0, false, false, false, "", RegImpSetting::kAbsent},
      {"value only", true, REG_SZ, false, true, false, "text", RegImpSetting::kPresent},
      {"date only", true, 0, true, true, true, "", RegImpSetting::kAbsent},
      {"both", true, REG_SZ, true, true, false, "text", RegImpSetting::kPresent},
      {"value REG_DWORD", true, REG_DWORD, false, true, false, "", RegImpSetting::kPresent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PrivateRegistry registry;
    if (c.makeKey) {
      ASSERT_TRUE(Windows::EnsureRegistryKey(HKEY_CURRENT_USER, kKey));
    }
    if (c.valueType == REG_SZ) SetRaw(kWideKey, u"value", REG_SZ, Units(u"text"));
    if (c.valueType == REG_DWORD) SetRaw(kWideKey, u"value", REG_DWORD, {7, 0, 0, 0});
    if (c.date) SetRaw(kWideKey, u"effective date", REG_SZ, Units(u"Mon, 14 Dec 2026 17:44:20 +0000"));

    auto setting = Alpha();
    EXPECT_EQ(setting.Exists(), c.exists);
    EXPECT_EQ(setting.IsDeleted(), c.deleted);
    EXPECT_EQ(setting.ValueState(), c.valueState);
    EXPECT_EQ(Text(setting.Value()), c.value);
    EXPECT_EQ(setting.EffectiveDate(), c.date ? kDate : RegImpSetting::kNoDate);
    // Each read on its own, without Load, answers the same.
    auto other = Alpha();
    EXPECT_EQ(Text(other.Value()), c.value);
    EXPECT_EQ(other.ValueState(), c.valueState);
    EXPECT_EQ(other.EffectiveDate(), c.date ? kDate : RegImpSetting::kNoDate);
  }
}

TEST_F(SettingRecordTest, ValueThatIsNotUtf16Throws) {
  SetRaw(kWideKey, u"value", REG_SZ, {0x00, 0xD8, 0x41, 0x00, 0, 0});
  EXPECT_THROW(Alpha().Value(), WindowsCharacterSetResult);
  EXPECT_THROW(Alpha().Exists(), WindowsCharacterSetResult);
  EXPECT_THROW(Alpha().IsDeleted(), WindowsCharacterSetResult);
}

TEST_F(SettingRecordTest, DeletingAMissingSettingLeavesOnlyADate) {
  auto setting = Alpha();
  bool superseded = true;
  ASSERT_TRUE(setting.MarkDeleted(kDate, &superseded));
  EXPECT_FALSE(superseded);
  EXPECT_TRUE(setting.Exists());
  EXPECT_TRUE(setting.IsDeleted());
  EXPECT_EQ(Text(setting.Value()), "");
  EXPECT_EQ(ReadStored(), (Stored{"-", DateText(kDate)}));
  auto fresh = Alpha();
  EXPECT_TRUE(fresh.Exists());
  EXPECT_TRUE(fresh.IsDeleted());
  EXPECT_EQ(fresh.EffectiveDate(), kDate);
}

// The single-value writes change the registry and not what the object knows.
TEST_F(SettingRecordTest, SingleValueWritesLeaveTheCache) {
  auto setting = Alpha();
  ASSERT_TRUE(setting.SetValue("old", kDate, nullptr));
  ASSERT_TRUE(setting.SetValueOnly("new"));
  ASSERT_TRUE(setting.SetEffectiveDate(kDate + kSecond));
  EXPECT_EQ(ReadStored(), (Stored{"new", DateText(kDate + kSecond)}));
  EXPECT_EQ(Text(setting.Value()), "old");
  EXPECT_EQ(setting.EffectiveDate(), kDate);
  // Either write alone creates the key.
  EXPECT_TRUE(WindowsSetting(HKEY_CURRENT_USER, kSubsection, "beta").SetEffectiveDate(kDate));
  EXPECT_EQ(ReadStored("Store\\Sub\\beta"), (Stored{"-", DateText(kDate)}));
}

TEST_F(SettingRecordTest, DeleteEffectiveDate) {
  EXPECT_FALSE(Alpha().DeleteEffectiveDate());  // no key
  SetRaw(kWideKey, u"value", REG_SZ, Units(u"text"));
  EXPECT_TRUE(Alpha().DeleteEffectiveDate());  // no date
  auto setting = Alpha();
  ASSERT_TRUE(setting.SetValue("text", kDate, nullptr));
  EXPECT_TRUE(setting.DeleteEffectiveDate());
  EXPECT_EQ(ReadStored(), (Stored{"text", "-"}));
  EXPECT_EQ(setting.EffectiveDate(), kDate);  // cache untouched
}

TEST_F(SettingRecordTest, DeleteKey) {
  // Neither the key nor its parent.
  auto setting = Alpha();
  EXPECT_FALSE(setting.DeleteKey());
  // The parent, without the key.
  ASSERT_TRUE(Windows::EnsureRegistryKey(HKEY_CURRENT_USER, kSubsection));
  EXPECT_TRUE(setting.DeleteKey());
  EXPECT_EQ(setting.KeyState(), RegImpSetting::kAbsent);
  // The key with its values; its sibling stays.
  ASSERT_TRUE(Alpha().SetValue("x", kDate, nullptr));
  ASSERT_TRUE(WindowsSetting(HKEY_CURRENT_USER, kSubsection, "alphabet").SetValue("y", kDate, nullptr));
  auto present = Alpha();
  ASSERT_TRUE(present.Exists());
  EXPECT_TRUE(present.DeleteKey());
  EXPECT_EQ(present.KeyState(), RegImpSetting::kAbsent);
  EXPECT_FALSE(KeyExists(kWideKey));
  EXPECT_TRUE(KeyExists(u"Store\\Sub\\alphabet"));
  // An empty name names no key: the subsection is never deleted in its place.
  ASSERT_TRUE(Windows::EnsureRegistryKey(HKEY_CURRENT_USER, "Store\\Empty"));
  EXPECT_FALSE(WindowsSetting(HKEY_CURRENT_USER, "Store\\Empty", "").DeleteKey());
  EXPECT_TRUE(KeyExists(u"Store\\Empty"));
}

TEST_F(SettingRecordTest, ConstructionAndCopies) {
  WindowsSetting placeholder;
  EXPECT_EQ(placeholder.Root(), nullptr);
  EXPECT_EQ(Text(placeholder.KeyPath()), "");
  EXPECT_EQ(placeholder.KeyState(), RegImpSetting::kUnknown);
  EXPECT_EQ(placeholder.EffectiveDate(), RegImpSetting::kNoDate);  // read: nothing there

  auto setting = Alpha();
  ASSERT_TRUE(setting.SetValue("text", kDate + 1, nullptr));
  WindowsSetting copy(setting);
  WindowsSetting assigned;
  assigned.Assign(setting);
  for (WindowsSetting* other : {&copy, &assigned}) {
    EXPECT_EQ(Text(other->KeyPath()), kKey);
    EXPECT_EQ(Text(other->Name()), "alpha");
    EXPECT_EQ(other->DateState(), RegImpSetting::kPresent);
    EXPECT_EQ(other->EffectiveDate(), kDate + 1);  // the cache, not the registry
    EXPECT_EQ(Text(other->Value()), "text");
  }
}

}  // namespace
