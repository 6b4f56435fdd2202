// The remembered revocation statuses under clocks that the test moves: an
// entry is believed while it is younger than the validity on the steady
// clock and the wall clock lies within the period of its answers.
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "http/ocsp_cache.h"

namespace {

constexpr std::int64_t kSecond = 1'000'000;
constexpr std::int64_t kHour = 3600 * kSecond;
// Mon, 14 Dec 2026 17:44:20 UTC.
constexpr TimePoint kNow = 1'797'270'260'000'000;

TimePoint wallNow = kNow;
std::int64_t steadyNow = 5 * kHour;
TimePoint Wall() { return wallNow; }
std::int64_t Steady() { return steadyNow; }

class OCSPCacheClocks : public testing::Test {
 protected:
  void SetUp() override {
    wallNow = kNow;
    steadyNow = 5 * kHour;
    cache_.UseClocks({&Wall, &Steady});
    cache_.SetValidity(6);
  }

  OCSPCache cache_;
};

TEST_F(OCSPCacheClocks, AnEntryHoldsWithinItsPeriodAndValidityOnly) {
  // An answer of thisUpdate now - 1 h and nextUpdate now + 10 min, with the
  // five minutes of skew the fetch allows on either side.
  OCSPCache::Period answer;
  answer.Narrow(kNow - kHour - 300 * kSecond, kNow + 15 * 60 * kSecond);
  const OCSPCache::Period open;
  struct Case {
    const char* what;
    const OCSPCache::Period& period;
    std::int64_t wallMove;
    std::int64_t steadyMove;
    bool believed;
  };
  const Case cases[] = {
      {"at once", answer, 0, 0, true},
      {"at the end of the period", answer, 15 * 60 * kSecond, 15 * 60 * kSecond, true},
      {"past the end of the period", answer, 15 * 60 * kSecond + 1, 15 * 60 * kSecond, false},
      {"a day later on the wall clock only", answer, 24 * kHour, 0, false},
      {"at the start of the period", answer, -kHour - 300 * kSecond, 0, true},
      {"the wall clock set back a day", answer, -24 * kHour, 0, false},
      {"just within the validity", answer, 0, 6 * kHour - 1, true},
      {"at the end of the validity", answer, 0, 6 * kHour, false},
      {"no answer: the wall clock set back a day", open, -24 * kHour, 0, true},
      {"no answer: the wall clock a year ahead", open, 365 * 24 * kHour, kHour, true},
      {"no answer: past the validity", open, 0, 6 * kHour, false},
      // The age is on the steady clock: a wall clock set back does not keep
      // an entry past the validity, nor one set ahead end it early.
      {"no answer: back a day, past the validity", open, -24 * kHour, 7 * kHour, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wallNow = kNow;
    steadyNow = 5 * kHour;
    cache_.Store("good", OCSPCache::kNotRevoked, c.period);
    cache_.Store("revoked", OCSPCache::kRevoked, c.period);
    wallNow += c.wallMove;
    steadyNow += c.steadyMove;
    EXPECT_EQ(cache_.Lookup("good"), c.believed ? OCSPCache::kNotRevoked : OCSPCache::kUnknown);
    EXPECT_EQ(cache_.Lookup("revoked"), c.believed ? OCSPCache::kRevoked : OCSPCache::kUnknown);
    // An entry not believed is gone: putting the clocks back does not bring
    // it back.
    wallNow = kNow;
    steadyNow = 5 * kHour;
    EXPECT_EQ(cache_.Lookup("good"), c.believed ? OCSPCache::kNotRevoked : OCSPCache::kUnknown);
    cache_.SetValidity(0);  // empties the entries for the next row
    EXPECT_EQ(cache_.Lookup("good"), OCSPCache::kUnknown);
    EXPECT_EQ(cache_.Lookup("revoked"), OCSPCache::kUnknown);
    cache_.SetValidity(6);
  }
}

// Every validity the setting can hold, the largest whose microseconds no
// longer fit a signed 64-bit number among them: an entry is believed while
// younger, however long that is.
TEST_F(OCSPCacheClocks, EveryNumberOfHoursIsAValidity) {
  constexpr std::int64_t kLongest = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::uint32_t hours;
    std::int64_t age;
    bool believed;
  };
  const Case cases[] = {
      {6, 0, true},
      {6, 6 * kHour - 1, true},
      {6, 6 * kHour, false},
      {2562047788u, 0, true},
      {2562047788u, 2562047788 * kHour - 1, true},
      {2562047788u, 2562047788 * kHour, false},
      {2562047789u, 0, true},
      {2562047789u, kLongest, true},
      {4294967295u, 0, true},
      {4294967295u, kLongest, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hours << " hours, age " << c.age);
    cache_.SetValidity(c.hours);
    steadyNow = 0;
    cache_.Store("key", OCSPCache::kNotRevoked);
    steadyNow = c.age;
    EXPECT_EQ(cache_.Lookup("key"), c.believed ? OCSPCache::kNotRevoked : OCSPCache::kUnknown);
    cache_.SetValidity(0);
    EXPECT_EQ(cache_.Lookup("key"), OCSPCache::kUnknown);
  }
}

// A status stored again unchanged keeps its first stamp and period; a
// changed one takes the new ones.
TEST_F(OCSPCacheClocks, OnlyAChangedStatusIsRestamped) {
  OCSPCache::Period first;
  first.Narrow(kNow - kHour, kNow + kHour);
  OCSPCache::Period later;
  later.Narrow(kNow - kHour, kNow + 3 * kHour);
  cache_.Store("key", OCSPCache::kNotRevoked, first);
  steadyNow += kHour;
  cache_.Store("key", OCSPCache::kNotRevoked, later);
  wallNow += 2 * kHour;
  EXPECT_EQ(cache_.Lookup("key"), OCSPCache::kUnknown);

  wallNow = kNow;
  cache_.Store("key", OCSPCache::kNotRevoked, first);
  steadyNow += kHour;
  cache_.Store("key", OCSPCache::kRevoked, later);
  wallNow += 2 * kHour;
  steadyNow += 5 * kHour + 59 * 60 * kSecond;  // under six hours since the change
  EXPECT_EQ(cache_.Lookup("key"), OCSPCache::kRevoked);
}

TEST(OCSPCachePeriod, NarrowsToTheSharedPart) {
  OCSPCache::Period period;
  EXPECT_EQ(period.from, std::numeric_limits<TimePoint>::min());
  EXPECT_EQ(period.until, std::numeric_limits<TimePoint>::max());
  period.Narrow(10, 100);
  period.Narrow(20, std::numeric_limits<TimePoint>::max());  // an answer without nextUpdate
  period.Narrow(0, 50);
  EXPECT_EQ(period.from, 20);
  EXPECT_EQ(period.until, 50);
}

}  // namespace
