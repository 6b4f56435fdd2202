// The order of an object's members: name order, each name once with its first
// text and last value, the same whether the object's shape was seen before.
#include "base/json/json_member_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Entries as "name position/value position" pairs, or "as written".
std::string Ordered(JSONMemberOrder& order, const std::vector<std::string>& names) {
  std::vector<UTextRange<UTF8>> ranges;
  for (const std::string& name : names) {
    ranges.emplace_back(name.data(), name.data() + name.size());
  }
  const std::vector<JSONMemberOrder::Entry>* entries = order.Sort(ranges.data(), ranges.size());
  if (entries == nullptr) return "as written";
  std::string text;
  for (const JSONMemberOrder::Entry& entry : *entries) {
    text += (text.empty() ? "" : " ") + std::to_string(entry.name) + "/" +
            std::to_string(entry.value);
  }
  return text;
}

TEST(JSONMemberOrder, NameOrderRepeatsAndShapes) {
  struct Case {
    std::vector<std::string> names;
    const char* expected;
  } const cases[] = {
      {{}, ""},
      {{"a", "b", "c"}, "as written"},
      {{"c", "a", "b"}, "1/1 2/2 0/0"},
      {{"a", "a"}, "0/1"},
      {{"b", "a", "b", "a", "b"}, "1/3 0/4"},
      {{"ab", "a", "", std::string("a\0", 2)}, "2/2 1/1 3/3 0/0"},
      {{"\xC3\xA9", "z", "Z"}, "2/2 1/1 0/0"},
      // Same first eight bytes and lengths: told apart by the rest, also
      // right after a shape of those first bytes was kept.
      {{"abcdefgh_2", "abcdefgh_1", "abcdefgh_3"}, "1/1 0/0 2/2"},
      {{"abcdefgh_2", "abcdefgh_3", "abcdefgh_1"}, "2/2 0/0 1/1"},
      {{"abcdefgh_2", "abcdefgh_3", "abcdefgh_1"}, "2/2 0/0 1/1"},
      {{"abcdefgh_2", "abcdefgh_1", "abcdefgh_3"}, "1/1 0/0 2/2"},
      {{"abcdefgh_2", "abcdefgh_2", "abcdefgh_1"}, "2/2 0/1"},
  };
  JSONMemberOrder order;
  for (int round = 0; round != 2; ++round) {
    for (const Case& c : cases) {
      std::string names;
      for (const std::string& name : c.names) names += name + ",";
      EXPECT_EQ(Ordered(order, c.names), c.expected) << names;
    }
  }
}

// More names than a kept shape holds, out of order: the general sort.
TEST(JSONMemberOrder, ManyNames) {
  std::vector<std::string> names;
  for (int i = 99; i >= 0; --i) names.push_back(std::to_string(1000 + i));
  names.push_back("1050");
  JSONMemberOrder order;
  std::string expected;
  for (int i = 0; i != 100; ++i) {
    const int position = 99 - i;
    const int value = i == 50 ? 100 : position;
    expected += (expected.empty() ? "" : " ") + std::to_string(position) + "/" +
                std::to_string(value);
  }
  EXPECT_EQ(Ordered(order, names), expected);
}

}  // namespace
