/*
 * Checks a settings store that keeps a setting as a registry key, Store\Sub\name, holding a
 * "value" and an "effective date". Tests act through the store, a subsection view or the client
 * settings, then look at the result from below: straight in the registry, or in the hive file's
 * text when nothing at all may have changed or leaked. Fixture helpers give that raw access, so a
 * fault in the store's own reading cannot hide one in its writing. Three things must be undone or
 * contained inside a test: injected faults, the umask, and forked children, which leave with
 * _exit.
 */
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/registry/registry_key.h"
#include "base/registry/registry_value_access.h"
#include "base/settings/client_settings.h"
#include "base/settings/protected_setting_names.h"
#include "base/settings/text_obfuscator.h"
#include "base/settings/voq_subsection_settings.h"
#include "base/settings/windows_setting_store.h"
#include "tests/win32/registry_test_support.h"
#include "win32/fault_injection.h"
#include "win32/registry.h"

using namespace win32;
using WindowsPlatform::WindowsSettingIterator;
using WindowsPlatform::WindowsSettingStore;

namespace {

// Time points count microseconds: 3'600'000'000 puts kLater one hour after kDate.
constexpr TimePoint kDate = 1'797'270'260'000'000;
constexpr TimePoint kLater = kDate + 3'600'000'000;

std::string Text(const UTextRange<UTF8>& range) { return std::string(range.begin(), range.end()); }
// Borrows the string's storage, so the string must outlive the range; a temporary lasts only to
// the end of the full expression. The range is built from the size, so a NUL inside the text does
// not cut it short.
UTextRange<UTF8> Range(const std::string& text) {
  return UTextRange<UTF8>(text.data(), text.data() + text.size());
}

using Subsection = VOQSubsectionSettings<SettingStore<WindowsSettingIterator>>;

// Members are built in the order declared and destroyed in reverse: the private registry is in
// place before the store is made, and the store before the subsection view that is built on it.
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
    // Writes no date and gives no protection, unlike the store's writes. ASSERT_TRUE returns from
    // this helper only; the calling test carries on after a failure.
    ASSERT_TRUE(
        Windows::SetRegistryString(HKEY_CURRENT_USER, Range("Store\\Sub\\" + name), valueName, text));
  }
  // The names of the settings of subsection Sub.
  std::vector<std::string> Names(const char* subsection = "Sub") {
    // The iterator is used without a null check. A subsection that does not exist gives one
    // already at its end, hence an empty list, but an empty subsection name leaves it null and
    // must not be passed here.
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
  // The stored date starts at kLater, so the kDate writes below are an hour too old, and the
  // deletion at kLater plus one second is just new enough.
  EXPECT_TRUE(store_.SetValue("Sub", "a", "one", kLater, &superseded));
  EXPECT_FALSE(superseded);
  EXPECT_EQ(Raw("a"), "one");

  // An earlier write loses and writes nothing.
  EXPECT_FALSE(store_.SetValue("Sub", "a", "two", kDate, &superseded));
  EXPECT_TRUE(superseded);
  EXPECT_EQ(Raw("a"), "one");

  // An earlier delete loses too, but answers true.
  superseded = false;
  // The flag was cleared first, so true here can only come from this call. The return value alone
  // would not tell a deletion that lost from one that took place.
  EXPECT_TRUE(store_.DeleteValue("Sub", "a", kDate, &superseded));
  EXPECT_TRUE(superseded);
  EXPECT_EQ(Raw("a"), "one");

  superseded = false;
  // The deletion removes the value but leaves its date behind, which is how a later write with an
  // older date can still be refused.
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
  // kDate is older than the date the deletion left, yet it is accepted: setting the date by itself
  // is not subject to the rule that the later date wins.
  EXPECT_TRUE(store_.SetEffectiveDate("Sub", "a", kDate));
  EXPECT_EQ(Raw("a"), "three");
  EXPECT_NE(Raw("a", "effective date"), date);
}

// Other spellings of a name that the registry resolves to the same key: it
// folds names with the Unicode case mapping (U+017F long s is "S", U+0131
// dotless i is "I") and ignores one trailing backslash.
std::vector<std::string> SpellingsOf(const std::string& name) {
  // The order matters to callers that index the result: 0 is the name itself, 1 has the trailing
  // backslash, 2 is upper case, and the long s and dotless i forms follow only if the name has a
  // lower-case s or i.
  std::vector<std::string> spellings = {name, name + "\\"};
  std::string upper = name;
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF, which a plain char may hold.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  spellings.push_back(upper);
  // Replaces every occurrence of one lower-case letter by a UTF-8 sequence. Capitals stay: in
  // "EmailServerPassword" the S of Server is kept and both s of Password change.
  const auto replaced = [&](char letter, const char* by) {
    std::string out;
    for (char c : name) out += c == letter ? std::string(by) : std::string(1, c);
    return out;
  };
  if (name.find('s') != std::string::npos) spellings.push_back(replaced('s', "\xC5\xBF"));
  if (name.find('i') != std::string::npos) spellings.push_back(replaced('i', "\xC4\xB1"));
  return spellings;
}

TEST_F(SettingStoreTest, SecretsNeverReachTheHiveInClear) {
  // The spellings that used to pass as clear text, and every other one of
  // every protected name; each secret text, whatever it looks like.
  EXPECT_EQ(SpellingsOf("EmailServerPassword")[3], "EmailServerPa\xC5\xBF\xC5\xBFword");
  // The literal is split after \xB1 because a hex escape takes every hex digit that follows, and
  // the "e" of "ent" is one.
  EXPECT_EQ(SpellingsOf("_VOQClient_Comm_ProxyPass")[4], "_VOQCl\xC4\xB1""ent_Comm_ProxyPass");
  const struct {
    const char* secret;
    const char* clear;  // the part that must not show
    bool dated;         // SetValue, else SetValueOnly
  } secrets[] = {
      {"{obf}Secret12", "Secret12", true},
      {"{obf}hunter2=", "hunter2", false},
      {"pass word", "pass word", true},
  };
  // Runs through the store's own table of protected names, so a name added there is covered
  // without a change here.
  for (const auto& entry : ProtectedSettingNames::Instance()) {
    for (const std::string& name : SpellingsOf(Text(entry.first.Text()))) {
      for (const auto& secret : secrets) {
        SCOPED_TRACE(name + " " + secret.secret);
        // The third secret is written with kDate over the kDate left by the first, since
        // SetValueOnly keeps the date. An equal date must therefore be accepted, not superseded.
        ASSERT_TRUE(secret.dated ? store_.SetValue("Sub", Range(name), secret.secret, kDate, nullptr)
                                 : store_.SetValueOnly("Sub", Range(name), secret.secret));
        // Searching the whole hive file also catches clear text left under another key or value
        // name, which reading the one setting would miss.
        const std::string hive = ReadText(registry_.UserHive());
        EXPECT_EQ(hive.find(secret.clear), std::string::npos) << hive;
        const std::string stored = Raw(name);
        EXPECT_TRUE(textobfuscator::ContainsObfuscationMarker(Range(stored))) << stored;
        // The text must come back whole, including a leading "{obf}" that belongs to the secret
        // itself.
        EXPECT_EQ(Text(textobfuscator::Deobfuscate(Range(stored)).Text()), secret.secret);
      }
      // The spellings lead to one key, so it is removed before the next one; otherwise a write
      // that went nowhere could pass on what the previous spelling stored.
      ASSERT_TRUE(store_.DeleteSetting("Sub", Range(name)));
    }
  }
  // The same key reached through the subsection path is protected alike.
  ASSERT_TRUE(store_.SetValue("Sub", "x\\EmailServerPassword", "hunter2", kDate, nullptr));
  ASSERT_TRUE(store_.SetValue("Sub\\x", "emailserverpassword", "hunter2", kDate, nullptr));
  EXPECT_EQ(ReadText(registry_.UserHive()).find("hunter2"), std::string::npos);

  // Names that only resemble a protected one stay in clear.
  for (const char* name : {"_VOQClient_Comm_Proxy", "EmailServerPasswords", "x\\EmailServer"}) {
    // One name is a protected name cut short, one has a letter too many, and one is cut short
    // below a subkey: protection needs the full last part of the path to match, not just its
    // beginning.
    ASSERT_TRUE(store_.SetValue("Sub", name, "plain", kDate, nullptr));
    EXPECT_EQ(Raw(name), "plain") << name;
  }
}

TEST_F(SettingStoreTest, NamesHoldingANulReachNothing) {
  // "x" and "T" are what the names below would become if they were cut at their NUL. They exist so
  // that such a cut would find, change or delete something real.
  PutRaw("x", "value", "v");
  PutRaw("x", "effective date", "Thu, 01 Jan 2026 00:00:00 GMT");
  ASSERT_TRUE(Windows::SetRegistryString(HKEY_CURRENT_USER, "Store\\T\\t", "value", "kept"));
  const std::string hive = ReadText(registry_.UserHive());
  // The explicit length keeps the NUL and what follows it; built from the literal alone, the
  // string would end at "x".
  const std::string nulName("x\0y", 3);
  const std::string nulSubsection("T\0z", 3);
  const UTextRange<UTF8> name = Range(nulName);
  const UTextRange<UTF8> subsection = Range(nulSubsection);

  WindowsSettingIterator it;
  EXPECT_FALSE(store_.FindSetting(it, "Sub", name));
  EXPECT_EQ(it.Get(), nullptr);
  EXPECT_FALSE(store_.IterateSubsection(it, subsection));
  EXPECT_EQ(it.Get(), nullptr);
  bool found = true;
  EXPECT_EQ(Text(sub_.GetString(name, found).Text()), "");
  EXPECT_FALSE(found);

  EXPECT_FALSE(store_.SetValue("Sub", name, "w", kLater, nullptr));
  EXPECT_FALSE(store_.SetValueOnly("Sub", name, "w"));
  EXPECT_FALSE(store_.SetEffectiveDate("Sub", name, kLater));
  EXPECT_FALSE(store_.DeleteValue("Sub", name, kLater, nullptr));
  EXPECT_TRUE(store_.DeleteSetting("Sub", name));  // there is no such setting to delete
  EXPECT_FALSE(store_.DeleteSubsectionSettings(subsection));
  EXPECT_FALSE(store_.DeleteSettingsWithPrefix(subsection, ""));
  EXPECT_FALSE(store_.ClearEffectiveDates(subsection));
  EXPECT_FALSE(store_.FlushSetting("Sub", name));
  EXPECT_FALSE(store_.FlushSubsection(subsection));
  // Comparing the hive's full text shows that none of the refused calls changed anything,
  // including under a name not thought of here.
  EXPECT_EQ(ReadText(registry_.UserHive()), hive);
}

TEST_F(SettingStoreTest, AnEmptySubsectionTouchesNothing) {
  // If an empty subsection meant the root of the store, "Empty" and "Sub" would be within reach,
  // and the prefix "E" below would match "Empty".
  ASSERT_TRUE(Windows::EnsureRegistryKey(HKEY_CURRENT_USER, "Store\\Empty"));
  PutRaw("a", "value", "v");
  const std::string hive = ReadText(registry_.UserHive());
  EXPECT_FALSE(store_.DeleteSubsectionSettings(""));
  EXPECT_FALSE(store_.DeleteSettingsWithPrefix("", ""));
  EXPECT_FALSE(store_.DeleteSettingsWithPrefix("", "E"));
  EXPECT_FALSE(store_.ClearEffectiveDates(""));
  WindowsSettingIterator it;
  EXPECT_FALSE(store_.IterateSubsection(it, ""));
  EXPECT_EQ(it.Get(), nullptr);
  EXPECT_EQ(ReadText(registry_.UserHive()), hive);
  EXPECT_TRUE(Windows::RegistryKeyExists(HKEY_CURRENT_USER, u"Store\\Empty", KEY_READ));
}

TEST_F(SettingStoreTest, EachChangeWritesTheHiveOnce) {
  // A second rename of the hive file would fail: a new setting (its key, its
  // value and its date) is one write, and so is each change after it.
  const struct {
    const char* what;
    // The changes run in this order on one store and build on each other: "new value" needs the
    // older date of "new setting", and "delete all" needs a store to exist, as it answers false
    // without one.
    std::function<bool()> change;
  } changes[] = {
      {"new setting", [&] { return store_.SetValue("Sub", "a", "1", kDate, nullptr); }},
      {"new value", [&] { return store_.SetValue("Sub", "a", "2", kLater, nullptr); }},
      {"value only", [&] { return store_.SetValueOnly("Sub", "b", "3"); }},
      {"delete value", [&] { return store_.DeleteValue("Sub", "a", kLater, nullptr); }},
      {"clear dates", [&] { return store_.ClearEffectiveDates("Sub"); }},
      {"delete all", [&] { return store_.DeleteAllSettings(); }},
  };
  for (const auto& c : changes) {
    // The count of 1 lets one rename through before EIO. The fault is armed afresh for each
    // change, so no change uses up the allowance of another.
    InjectFault(FaultPoint::Rename, EIO, 1);
    // EXPECT rather than ASSERT, so that a failure still reaches ClearFaults; this fixture has no
    // TearDown that would disarm the fault.
    EXPECT_TRUE(c.change()) << c.what;
    ClearFaults();
  }
  // A write that fails leaves the hive as it was: no key, value or date.
  const std::string hive = ReadText(registry_.UserHive());
  // Without a count the very first rename fails, so the new key, value and date must all be
  // dropped together.
  InjectFault(FaultPoint::Rename, EIO);
  EXPECT_FALSE(store_.SetValue("Sub", "c", "4", kDate, nullptr));
  ClearFaults();
  EXPECT_EQ(ReadText(registry_.UserHive()), hive);
  EXPECT_EQ(Raw("c"), "<none>");
}

TEST_F(SettingStoreTest, AWriteOfAnotherProcessBetweenTwoOfOursIsKept) {
  ASSERT_TRUE(store_.SetValue("Sub", "a", "1", kDate, nullptr));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit ends the child at once, without running the fixture's destructors, exit handlers or the
  // remaining tests a second time.
  if (child == 0) ::_exit(store_.SetValue("Sub", "b", "2", kDate, nullptr) ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // This store has already written "a" before the child added "b". If it wrote back what it knew
  // from then, "b" would be lost here.
  ASSERT_TRUE(store_.SetValue("Sub", "c", "3", kDate, nullptr));
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Raw("b"), "2");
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
  // Negative numbers are stored as their unsigned 64-bit pattern: -1 becomes 2^64 - 1. That is
  // above the largest signed value, so a plain read refuses it, and only kAcceptUnsigned turns it
  // back into -1.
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
    // Cleared in each round, so that true must come from this read and not from an earlier one.
    found = false;
    EXPECT_EQ(sub_.GetBool("flag", found), value);
    EXPECT_TRUE(found);
  }

  ASSERT_TRUE(sub_.SetFileLocation("where", FileLocation(UTextRange<UTF8>("C:\\data\\x.log"))));
  EXPECT_EQ(Text(sub_.GetFileLocation("where", found).TextRange()), "C:\\data\\x.log");
  EXPECT_TRUE(found);

  // 7 is a value the getter is not expected to give, so the 0 checked below proves that a
  // successful read writes the status.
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
  // The numbers sit just past the limits: 4294967296 is 2^32, too large for 32 bits only, and
  // 18446744073709551616 is 2^64, too large for all. "-5" fits only the signed read, and "2" is a
  // number but no boolean.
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
    // Starts as the opposite of the expected answer, so a getter that leaves the flag untouched
    // fails the check.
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
    // The result is false in every row, so only the flag tells a stored false from a text that is
    // no boolean.
    EXPECT_FALSE(sub_.GetBool("n", found));
    EXPECT_EQ(found, c.boolFound);
  }
}

TEST_F(SettingStoreTest, MissingDeletedAndUnnamedSettingsAreNotFound) {
  // A date without a value is what DeleteValue leaves behind, so this setting counts as deleted.
  // The reverse, a value without a date, is an ordinary setting.
  PutRaw("deleted", "effective date", "Thu, 01 Jan 2026 00:00:00 GMT");
  PutRaw("undated", "value", "kept");
  int status = 7;
  for (const char* name : {"missing", "deleted", ""}) {
    SCOPED_TRACE(name);
    bool found = true;
    EXPECT_EQ(Text(sub_.GetString(name, found, &status).Text()), "");
    EXPECT_FALSE(found);
    // A read that finds nothing leaves the status as the caller set it, unlike a successful one,
    // which writes 0.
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
  // With an empty name the path ends in a backslash, which the registry ignores, so this looks at
  // the key Sub itself, where a write for an empty name would have landed.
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
  // Moving hands the iterator over and leaves the source null; the next check shows that the new
  // owner can still read the setting.
  EXPECT_EQ(copy.Get(), nullptr);
  EXPECT_EQ(Text(moved->Name()), "a");

  WindowsSettingIterator none;
  store_.FindSettingCopy(none, "Sub", "");
  EXPECT_EQ(none.Get(), nullptr);
}

TEST_F(SettingStoreTest, DeletionsOverSettings) {
  for (const char* name : {"abc", "abd", "ABx", "b", "ab"}) PutRaw(name, "value", "v");
  EXPECT_TRUE(store_.DeleteSettingsWithPrefix("Sub", "ab"));
  // "ABx" survives: the prefix is compared by exact case, although the registry itself folds case
  // when it looks up a key. "ab" goes too, as a name equal to the prefix matches.
  EXPECT_EQ(Names(), (std::vector<std::string>{"ABx", "b"}));
  EXPECT_TRUE(store_.DeleteSettingsWithPrefix("Sub", "abcdef"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"ABx", "b"}));
  // An empty prefix matches every name, so this empties the subsection. An empty subsection name,
  // by contrast, is refused.
  EXPECT_TRUE(store_.DeleteSettingsWithPrefix("Sub", ""));
  EXPECT_TRUE(Names().empty());

  for (const char* name : {"x", "y", "z"}) PutRaw(name, "value", "v");
  EXPECT_TRUE(store_.DeleteSetting("Sub", "y"));
  // Deleting what is not there counts as success, whether the setting or its whole subsection is
  // missing.
  EXPECT_TRUE(store_.DeleteSetting("Sub", "missing"));
  EXPECT_TRUE(store_.DeleteSetting("Nowhere", "missing"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"x", "z"}));
  PutRaw("y", "value", "v");
  EXPECT_TRUE(store_.DeleteSubsectionSettings("Sub"));
  EXPECT_TRUE(Names().empty());
  EXPECT_TRUE(store_.DeleteSubsectionSettings("Nowhere"));
}

TEST_F(SettingStoreTest, WholeStoreOperations) {
  // Nothing has been written yet, so the store's own key does not exist and both whole-store calls
  // answer false.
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
  // Nothing exists before PutRaw creates the setting, which also creates the keys of the store and
  // of Sub above it. From then on only "b", still without a key, fails to flush.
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
  // The path ends in a backslash so that a setting's name can be appended directly.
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
    // Refilled before each read, so the check below shows that a failed read leaves the caller's
    // text alone.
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

// True when every directory above the path lets others through.
bool OthersMayReach(std::string path) {
  // Checks the parents and not the path itself: for "/tmp/reg" it looks at "/tmp", then "/", and
  // stops there. The path must be absolute, because without a slash rfind finds nothing, the text
  // never gets shorter and the loop does not end.
  while (path.size() > 1) {
    path = path.substr(0, path.rfind('/'));
    if (path.empty()) path = "/";
    struct stat info;
    // The execute bit for others on a directory is the right to pass through it. A directory that
    // cannot be examined counts as closed.
    if (::stat(path.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
  }
  return true;
}

TEST_F(SettingStoreTest, EveryLocalUserReadsTheMachineSettings) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to write as root and read as nobody";
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  const std::string root = registry_.Directory().Path();
  // Opens the registry's own directory, which OthersMayReach leaves out because it looks only at
  // those above.
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  if (!OthersMayReach(root)) GTEST_SKIP() << "others may not reach " << root;

  // Root writes under a strict umask; the machine's files stay readable.
  const mode_t umask = ::umask(077);
  // With umask 077, newly created files lose all group and other permissions unless the writer
  // sets them itself, so the reads by nobody depend on that.
  ASSERT_TRUE(ClientSubsectionSettings().SetString("_VOQClient_Cryptography_FipsMode", "1"));
  ASSERT_TRUE(ClientSettingStore().SetValue("Client", "_VOQClient_Comm_ProxyPass", "hunter2",
                                            kDate, nullptr));
  ::umask(umask);

  // Root is given up in a child because the change cannot be taken back, and the parent still
  // needs its rights. The umask is restored before the fork.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Groups go first and the user last: once setuid has dropped root, the process may no longer
  // change its groups.
  if (child == 0) {
    // Exit codes: 0 all read; 1 could not drop root; 2 setting not read;
    // 3 protected value not read; 4 not unprotected; 5 a write was allowed.
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
        ::setuid(nobody->pw_uid) != 0) {
      ::_exit(1);
    }
    // An exception must not leave the child's branch, or the child would unwind into the test
    // runner and go on as a second copy of it.
    try {
      CopiedUString<UTF8> value;
      bool found = false;
      if (!ReadClientSetting("_VOQClient_Cryptography_FipsMode", value, found) ||
          Text(value.Text()) != "1") {
        ::_exit(2);
      }
      if (!ReadClientSetting("_VOQClient_Comm_ProxyPass", value, found)) ::_exit(3);
      if (Text(textobfuscator::Deobfuscate(value.Text()).Text()) != "hunter2") ::_exit(4);
      // Reading must not bring writing with it: a successful write as nobody is the failure here.
      if (ClientSubsectionSettings().SetString("_VOQClient_Cryptography_FipsMode", "0")) ::_exit(5);
    } catch (...) {
      ::_exit(4);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // The exit code names the first step that failed, since a check failing inside the child would
  // not be reported by the parent.
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
