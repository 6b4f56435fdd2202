/*
 * Checks how an iterator over the settings of one registry subsection walks, deletes and clones.
 * Tests write keys below Store\Sub with WindowsSetting or EnsureRegistryKey, then read them back
 * through a WSIInternal held by Owned, either over the whole subsection (Iterate) or on one name
 * (Find). The expected names, dates and indexes hold only if that subsection starts out absent in
 * each test, which is what the fixture's registry member is there for.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/registry/registry_key.h"
#include "base/registry/registry_value_access.h"
#include "base/settings/setting_iterator.h"
#include "tests/win32/registry_test_support.h"
#include "win32/registry.h"

using namespace win32;
using WindowsPlatform::WSIInterface;
using WindowsPlatform::WSIInternal;

namespace {

// A whole number of seconds, in microseconds: the stored date text drops fractions, so a date with
// one would not compare equal when read back.
constexpr TimePoint kDate = 1'797'270'260'000'000;

std::string Text(const UTextRange<UTF8>& range) { return std::string(range.begin(), range.end()); }

// Owns an iterator for the length of a test.
struct Owned {
  // Must not be null and must be this object's own reference, since the destructor calls Release
  // on it once without a check.
  WSIInterface* it;
  ~Owned() { it->Release(); }
  WSIInterface* operator->() const { return it; }
};

Owned Iterate(const char* subsection = "Sub") {
  // The braces build the returned Owned in place, so no temporary copy releases the iterator
  // early.
  return {new WSIInternal(HKEY_CURRENT_USER, "Store", subsection)};
}

Owned Find(const char* name) { return {new WSIInternal(HKEY_CURRENT_USER, "Store", "Sub", name)}; }

// A failed ASSERT here returns from Put alone; the calling test is marked failed but runs on.
void Put(const char* name, const char* value) {
  ASSERT_TRUE(WindowsSetting(HKEY_CURRENT_USER, "Store\\Sub", name).SetValue(value, kDate, nullptr));
}

// The names from the iterator's position to its end.
std::vector<std::string> Remaining(WSIInterface& it) {
  // Moves the caller's own iterator, which is left at its end.
  std::vector<std::string> names;
  for (; !it.AtEnd(); it.Next()) names.push_back(Text(it.Name()));
  return names;
}

class SettingIteratorTest : public ::testing::Test {
 protected:
  // Creates beta before Alpha, so the expected order Alpha, beta, gamma cannot come from creation
  // order.
  void PutThree() {
    Put("beta", "2");
    Put("Alpha", "1");
    ASSERT_TRUE(Windows::EnsureRegistryKey(HKEY_CURRENT_USER, "Store\\Sub\\gamma"));  // no values
  }
  PrivateRegistry registry_;
};

TEST_F(SettingIteratorTest, MissingOrEmptySubsectionIsAtEndAtOnce) {
  EXPECT_TRUE(Iterate()->AtEnd());
  ASSERT_TRUE(Windows::EnsureRegistryKey(HKEY_CURRENT_USER, "Store\\Sub"));
  auto it = Iterate();
  EXPECT_TRUE(it->AtEnd());
  EXPECT_EQ(it->Index(), 0u);
  it->Next();
  EXPECT_TRUE(it->AtEnd());
}

TEST_F(SettingIteratorTest, PresentsEverySubkeyInOrder) {
  PutThree();
  // A deletion at the date already stored is not superseded: it removes the value and keeps the
  // date, so beta still exists but counts as deleted.
  ASSERT_TRUE(WindowsSetting(HKEY_CURRENT_USER, "Store\\Sub", "beta").MarkDeleted(kDate, nullptr));
  auto it = Iterate();
  EXPECT_EQ(Text(it->Path()), "Store\\Sub");
  EXPECT_FALSE(it->IsSingle());
  struct Expected {
    const char* name;
    bool exists;
    bool deleted;
    const char* value;
  };
  for (const Expected& e : {Expected{"Alpha", true, false, "1"}, Expected{"beta", true, true, ""},
                            Expected{"gamma", false, false, ""}}) {
    ASSERT_FALSE(it->AtEnd()) << e.name;
    EXPECT_EQ(Text(it->Name()), e.name);
    EXPECT_EQ(it->Exists(), e.exists) << e.name;
    EXPECT_EQ(it->IsDeleted(), e.deleted) << e.name;
    EXPECT_EQ(Text(it->Value()), e.value) << e.name;
    EXPECT_EQ(it->EffectiveDate(), e.exists ? kDate : RegImpSetting::kNoDate) << e.name;
    it->Next();
  }
  EXPECT_TRUE(it->AtEnd());
  EXPECT_EQ(it->Index(), 3u);
}

// Deleting steps the index back, so a delete-then-next loop visits and
// removes every setting; a loop that only clears dates visits each once.
TEST_F(SettingIteratorTest, LoopsVisitEverySettingWhileDeleting) {
  PutThree();
  std::vector<std::string> cleared;
  for (auto it = Iterate(); !it->AtEnd(); it->Next()) {
    cleared.push_back(Text(it->Name()));
    EXPECT_TRUE(it->DeleteEffectiveDate());
  }
  EXPECT_EQ(cleared, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  for (auto it = Iterate(); !it->AtEnd(); it->Next()) {
    EXPECT_EQ(it->EffectiveDate(), RegImpSetting::kNoDate) << Text(it->Name());
  }

  std::vector<std::string> deleted;
  for (auto it = Iterate(); !it->AtEnd(); it->Next()) {
    deleted.push_back(Text(it->Name()));
    EXPECT_TRUE(it->DeleteSetting());
    // Once Alpha at index 0 is gone, beta takes index 0, so the following Next has to land on 0
    // again and not on 1.
    EXPECT_EQ(it->Index(), 0u);
  }
  EXPECT_EQ(deleted, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_TRUE(Iterate()->AtEnd());
  // Deleting the last setting leaves the subsection key itself in place.
  EXPECT_TRUE(Windows::RegistryKeyExists(HKEY_CURRENT_USER, u"Store\\Sub", KEY_READ));
}

TEST_F(SettingIteratorTest, SingleSettingIterator) {
  PutThree();
  struct Case {
    const char* name;
    bool atEnd;
  };
  // The key gamma is there but holds no values, so a single iterator is at its end at once, while
  // the full walk does present it. BETA finds beta, yet Name gives back the spelling asked for.
  for (const Case c : {Case{"beta", false}, Case{"BETA", false}, Case{"gamma", true},
                       Case{"delta", true}}) {
    SCOPED_TRACE(c.name);
    auto it = Find(c.name);
    EXPECT_TRUE(it->IsSingle());
    EXPECT_EQ(it->AtEnd(), c.atEnd);
    EXPECT_EQ(Text(it->Name()), c.name);
    if (!c.atEnd) {
      EXPECT_EQ(Text(it->Value()), "2");
    }
    it->Next();
    EXPECT_TRUE(it->AtEnd());
  }
  auto it = Find("beta");
  EXPECT_TRUE(it->DeleteSetting());
  EXPECT_EQ(it->Index(), 0u);
  EXPECT_TRUE(Find("beta")->AtEnd());
  EXPECT_EQ(Remaining(*Iterate().it), (std::vector<std::string>{"Alpha", "gamma"}));
}

TEST_F(SettingIteratorTest, CloneIsIndependent) {
  PutThree();
  auto it = Iterate();
  it->Next();  // on "beta"
  ASSERT_EQ(Text(it->Value()), "2");
  {
    Owned clone{it->Clone()};
    EXPECT_EQ(clone->Index(), it->Index());
    EXPECT_EQ(clone->Setting().ValueState(), RegImpSetting::kPresent);  // cached states come along
    EXPECT_EQ(Remaining(*clone.it), (std::vector<std::string>{"beta", "gamma"}));
  }
  // Walking the clone to its end and releasing it must not have moved the original.
  EXPECT_EQ(Text(it->Name()), "beta");
  EXPECT_EQ(Remaining(*it.it), (std::vector<std::string>{"beta", "gamma"}));
  // Remaining has just run the original to its end, and the clone takes over that position.
  Owned endClone{it->Clone()};
  EXPECT_TRUE(endClone->AtEnd());
  // The iterator from Find is released at the end of this statement, so the clone has to work
  // without its source.
  Owned singleClone{Find("Alpha")->Clone()};
  EXPECT_TRUE(singleClone->IsSingle());
  EXPECT_FALSE(singleClone->AtEnd());
}

// Text that is not UTF-8 names no key: the iterator ends and nothing escapes.
TEST_F(SettingIteratorTest, BadSubsectionTextEndsTheIteration) {
  PutThree();
  // The byte 0xFF never occurs in UTF-8. The three stored settings show that the end is not due to
  // an empty subsection.
  EXPECT_TRUE(Iterate("Sub\xff")->AtEnd());
}

}  // namespace
