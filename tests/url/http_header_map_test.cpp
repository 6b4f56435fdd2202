/*
 * Checks a header map that gathers values under names compared without regard to ASCII case,
 * together with the hash for those names and the size limit. The tests fill a map with Add and
 * read it back through Find, iteration and EstimatedSize. Names that compare equal must hash
 * alike, or a lookup in another spelling could miss its entry.
 */
#include "url/http_header_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/errors/exception_pl.h"
#include "tests/url/text_of.h"

namespace {

std::vector<std::string> ValuesOf(const HTTPHeaderMap& map, const char* name) {
  std::vector<std::string> values;
  if (const HTTPHeaderMap::Values* found = map.Find(name)) {
    for (const auto& value : *found) values.push_back(Str(value));
  }
  return values;
}

TEST(HTTPHeaderMap, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  HTTPHeaderMap map;
  map.Add("accept", "text/plain");
  map.Add("Accept", "application/json");
  map.Add("X-Other", "");
  ASSERT_EQ(map.Size(), 2u);
  EXPECT_EQ(ValuesOf(map, "ACCEPT"), (std::vector<std::string>{"text/plain", "application/json"}));
  // An empty value is still stored: one empty string here, where an absent name would give an
  // empty vector.
  EXPECT_EQ(ValuesOf(map, "x-other"), std::vector<std::string>{""});
  EXPECT_EQ(map.Find("Accept-Encoding"), nullptr);
  std::vector<std::string> names;
  for (const auto& [name, values] : map) names.push_back(Str(name));
  // Sorting frees the check from the map's iteration order; 'X' (0x58) sorts before 'a' (0x61).
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"X-Other", "accept"}));
}

TEST(HTTPHeaderMap, OnlyASCIILettersFold) {
  HTTPHeaderMap map;
  map.Add("\xC3\xA9", "1");  // bytes above 0x7F are compared exactly
  // The last bytes, 0xA9 and 0x89, differ by 0x20 just as letter cases do, so folding by that bit
  // alone would merge the two names.
  map.Add("\xC3\x89", "2");
  map.Add("[", "3");  // 0x5B and 0x7B differ as 'A' and 'a' do, but are no letters
  map.Add("{", "4");
  EXPECT_EQ(map.Size(), 4u);
}

TEST(HTTPHeaderNameHash, FoldsCaseAndFollowsTheFormula) {
  HTTPHeaderNameHash hash;
  EXPECT_EQ(hash("Content-Type"), hash("content-type"));
  EXPECT_EQ(hash(""), 0u);
  // Values computed independently (Python) from the formula.
  EXPECT_EQ(hash("A"), 0x9E377A1Au);
  EXPECT_EQ(hash("aB"), 0xCD94A53Bu);
  EXPECT_EQ(hash("Content-Type"), 0x28D17797u);
}

TEST(HTTPHeaderMap, EstimatedSizeCountsTextsValueSlotsAndTableSlots) {
  HTTPHeaderMap map;
  EXPECT_EQ(map.EstimatedSize(), 0u);
  map.Add("ab", "xyz");
  // The name, the value, one inline value slot, and whole table slots.
  std::uint64_t table = map.EstimatedSize() - (2 + 3 + 80);
  EXPECT_GT(table, 0u);
  EXPECT_EQ(table % 172u, 0u);
  // A second value outgrows the inline slot: the slots reserved now count.
  map.Add("AB", "q");
  // "AB" finds the entry "ab", so no name text or table slot is added: the texts are now "ab",
  // "xyz" and "q".
  std::uint64_t values = map.EstimatedSize() - table - (2 + 3 + 1);
  EXPECT_EQ(values % 80u, 0u);
  EXPECT_GE(values, 2u * 80u);
}

TEST(HTTPHeaderMap, AddOverTheLimitThrowsAndKeepsTheMap) {
  HTTPHeaderMap probe;
  probe.Add("n", "v");
  std::uint64_t afterOne = probe.EstimatedSize();

  HTTPHeaderMap map(afterOne);
  map.Add("n", "v");  // exactly at the limit: accepted
  try {
    map.Add("n", "w");
    FAIL() << "no exception";
  } catch (const ExceptionPL& e) {
    EXPECT_EQ(Str(e.Message()), "The maximun allowed size for HTTP headers has been reached.");
  }
  // The refused value leaves no trace, neither in the list nor in the estimate.
  EXPECT_EQ(ValuesOf(map, "n"), std::vector<std::string>{"v"});
  EXPECT_EQ(map.EstimatedSize(), afterOne);
}

TEST(HTTPHeaderMap, ManyNamesAndValues) {
  HTTPHeaderMap map;
  for (int i = 0; i != 200; ++i) {
    // The temporary strings die with this statement, so the map cannot rely on the caller's bytes
    // later.
    map.Add(UTextRange<UTF8>(std::string_view("Name-" + std::to_string(i % 50))),
            UTextRange<UTF8>(std::string_view(std::to_string(i))));
  }
  ASSERT_EQ(map.Size(), 50u);
  // Each name receives four values, kept in the order they were added.
  EXPECT_EQ(ValuesOf(map, "name-7"), (std::vector<std::string>{"7", "57", "107", "157"}));
}

}  // namespace
