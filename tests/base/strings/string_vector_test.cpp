/*
 * Checks that helpers for pairs, vectors and raw arrays of strings end the strings they hold.
 * Probes log the order in which a pair destroys its members, and the vector tests compare
 * addresses and capacity to see real copies and a real release.
 */
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/strings/string_pair.h"
#include "base/strings/string_vector.h"

namespace {

TEST(StringPair, DestroysSecondThenFirst) {
  std::vector<std::string> order;
  struct Probe {
    std::vector<std::string>* order;
    const char* name;
    ~Probe() { order->push_back(name); }
  };
  { Pair<Probe, Probe> pair{{&order, "first"}, {&order, "second"}}; }
  // The pair's own block has closed by here, so both destructors have already logged.
  EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
}

TEST(StringVector, CopiesAndDestroysEveryString) {
  std::string longText(100, 'x');
  UStringVector strings{"a", CopiedUString<UTF8>(longText.c_str())};
  UStringVector copy = strings;
  EXPECT_EQ(copy, strings);
  EXPECT_NE(copy[1].begin(), strings[1].begin());
  DestroyStringVector(strings);
  EXPECT_TRUE(strings.empty());
  // A plain clear() would usually keep the allocation, so the capacity is checked too.
  EXPECT_EQ(strings.capacity(), 0u);

  UStringPairVector pairs;
  pairs.emplace_back(CopiedUString<UTF8>("name"), CopiedUString<UTF8>(longText.c_str()));
  EXPECT_EQ(pairs[0].first, "name");
  DestroyStringVector(pairs);
  EXPECT_TRUE(pairs.empty());
}

TEST(StringVector, DestroyStringRange) {
  // Raw bytes run no destructors themselves, so DestroyStringRange must.
  alignas(CopiedUString<UTF8>) unsigned char storage[3 * sizeof(CopiedUString<UTF8>)];
  auto* strings = reinterpret_cast<CopiedUString<UTF8>*>(storage);
  std::string longText(200, 'y');
  for (int i = 0; i < 3; ++i) new (strings + i) CopiedUString<UTF8>(longText.c_str());
  DestroyStringRange(strings, 3);  // the leak checker sees the heap buffers freed
}

}  // namespace
