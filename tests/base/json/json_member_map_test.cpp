// The members of objects: read in any order, with names repeated, nested or
// longer than a string's inline room, and added to after reading; they
// iterate in the byte order of their names and are found by exact name.
#include "base/json/json_member_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/json/json_access.h"
#include "base/json/json_reading.h"
#include "base/json/json_value.h"
#include "json_test_support.h"

namespace {

using json_test::Canonical;

SharingPtr<JSONValue> Parse(const std::string& text) { return ParseJSON(UTextRange<UTF8>(text)); }

std::string Str(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }

// What an object should hold: name to canonical value, in byte order.
using Expected = std::map<std::string, std::string>;

void ExpectMembers(const JSONObject& object, const Expected& expected, const std::string& what) {
  std::vector<std::string> names;
  for (const auto& member : object) names.push_back(Str(member.first));
  std::vector<std::string> expectedNames;
  for (const auto& [name, value] : expected) expectedNames.push_back(name);
  EXPECT_EQ(names, expectedNames) << what;
  EXPECT_EQ(object.Size(), expected.size()) << what;
  for (const auto& [name, value] : expected) {
    const SharingPtr<JSONValue>* found =
        object.Find(UTextRange<UTF8>(name.data(), name.data() + name.size()));
    ASSERT_NE(found, nullptr) << what << ": " << name;
    EXPECT_EQ(Canonical::Of(**found), value) << what << ": " << name;
  }
}

// Repeated names keep the value of their last occurrence, also when objects
// with names of their own stand between the occurrences or inside them.
TEST(JSONMemberMap, ReadObjectsWithRepeatedAndNestedNames) {
  const std::string longName(70, 'n');
  struct Case {
    std::string text;
    std::string canonical;
  } const cases[] = {
      {R"({"b":1,"b":2,"b":3})", "{s1:62:i3}"},
      {R"({"k":{"k":1,"j":2,"k":3},"a":{"z":[{"y":1,"y":2}]},"k":{"m":4}})",
       "{s1:61:{s1:7a:[{s1:79:i2}]},s1:6b:{s1:6d:i4}}"},
      {R"({"k":{"k":1,"j":2,"k":3},"a":1})", "{s1:61:i1,s1:6b:{s1:6a:i2,s1:6b:i3}}"},
      {"{\"" + longName + "\":1,\"n\":2,\"" + longName + "\":{\"" + longName + "\":3}}",
       "{s1:6e:i2,s70:" + json_test::Hex(longName.data(), longName.data() + 70) + ":{s70:" +
           json_test::Hex(longName.data(), longName.data() + 70) + ":i3}}"},
      // Bytes above 0x7F sort after ASCII; a prefix sorts first; NUL is a byte.
      {R"({"\u00ff":1,"\u00e9":2,"z":3,"a\u0000b":4,"a":5})",
       "{s1:61:i5,s3:610062:i4,s1:7a:i3,s2:c3a9:i2,s2:c3bf:i1}"},
      {R"([{"x":1},{"x":2,"x":{}},{}])", "[{s1:78:i1},{s1:78:{}},{}]"},
      // Names that share their first eight bytes, written in order or not.
      {R"({"abcdefgh":0,"abcdefgh1":1,"abcdefgh2":2})",
       "{s8:6162636465666768:i0,s9:616263646566676831:i1,s9:616263646566676832:i2}"},
      {R"({"abcdefgh1":1,"abcdefgh2":2,"abcdefgh":0,"abcdefgh1":3})",
       "{s8:6162636465666768:i0,s9:616263646566676831:i3,s9:616263646566676832:i2}"},
      {R"({"a":1,"a":2})", "{s1:61:i2}"},
      // Objects of one shape, and one whose names differ from it only after
      // their first eight bytes.
      {R"([{"abcdefgh_2":1,"abcdefgh_1":2,"abcdefgh_3":3},)"
       R"({"abcdefgh_2":4,"abcdefgh_3":5,"abcdefgh_1":6},)"
       R"({"abcdefgh_2":7,"abcdefgh_1":8,"abcdefgh_3":9}])",
       "[{s10:61626364656667685f31:i2,s10:61626364656667685f32:i1,s10:61626364656667685f33:i3},"
       "{s10:61626364656667685f31:i6,s10:61626364656667685f32:i4,s10:61626364656667685f33:i5},"
       "{s10:61626364656667685f31:i8,s10:61626364656667685f32:i7,s10:61626364656667685f33:i9}]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Canonical::Of(*Parse(c.text)), c.canonical) << c.text;
  }
}

// Pairs added to an object after reading, and to one made by hand, go into
// name order wherever they sort; a name present takes the new value.
TEST(JSONMemberMap, PairsAddedLaterKeepNameOrder) {
  struct Case {
    const char* document;  // null: an object made by hand
    std::vector<std::string> added;
  } const cases[] = {
      {R"({"b":1,"d":2,"f":3})", {"g", "a", "e", "d", "c", "a", "h"}},
      {R"({})", {"m", "l", "k", "l", "j"}},
      {nullptr, {"z", "y", "x", "zz", "", "y"}},
      {nullptr, {"a", "b", "c", "a"}},
  };
  for (const Case& c : cases) {
    SharingPtr<JSONValue> object =
        c.document != nullptr ? Parse(c.document) : SharingPtr<JSONValue>(new JSONObject);
    Expected expected;
    for (const auto& member : AsJSONObject(object)) {
      expected[Str(member.first)] = Canonical::Of(*member.second);
    }
    int next = 100;
    for (const std::string& name : c.added) {
      object->AddPair(CopiedUString<UTF8>(UTextRange<UTF8>(name.data(), name.data() + name.size())),
                      SharingPtr<JSONValue>(new JSONInteger(next)));
      expected[name] = "i" + std::to_string(next++);
      ExpectMembers(AsJSONObject(object), expected, c.document ? c.document : "by hand");
    }
    EXPECT_EQ(AsJSONObject(object).Find("absent"), nullptr);
  }
}

SharingPtr<JSONValue> ObjectOf(const char* document, const std::vector<std::string>& names) {
  if (document != nullptr) return Parse(document);
  SharingPtr<JSONValue> object(new JSONObject);
  int next = 0;
  for (const std::string& name : names) {
    object->AddPair(CopiedUString<UTF8>(UTextRange<UTF8>(name.data(), name.data() + name.size())),
                    SharingPtr<JSONValue>(new JSONInteger(next++)));
  }
  return object;
}

// Iterators and found values kept while pairs are added, in and out of name
// order and far past the room the object had: each still shows its member
// (with the member's new value where its name was given again) and goes on
// in the new order, and a kept end stays the end.
TEST(JSONMemberMap, IteratorsAndFoundValuesStayWhenPairsAreAdded) {
  struct Case {
    const char* document;  // null: an object made by hand from `names`
    std::vector<std::string> names;
  } const cases[] = {
      {R"({"k010":1,"k100":2,"k200":3})", {}},
      {R"({"k300":[1],"k000":{"x":2}})", {}},
      {nullptr, {"k010", "k100", "k200"}},
      {nullptr, {"k150"}},
  };
  for (const Case& c : cases) {
    const std::string what = c.document != nullptr ? c.document : "by hand: " + c.names[0];
    SharingPtr<JSONValue> holder = ObjectOf(c.document, c.names);
    const JSONObject& object = AsJSONObject(holder);
    Expected expected;
    struct Kept {
      std::string name;
      const SharingPtr<JSONValue>* found;
      JSONMemberMap::const_iterator at;
    };
    std::vector<Kept> kept;
    for (auto it = object.begin(); it != object.end(); ++it) {
      const std::string name = Str(it->first);
      expected[name] = Canonical::Of(*it->second);
      kept.push_back(Kept{name, object.Find(it->first), it});
    }
    const auto keptEnd = object.end();
    // 301 names in mixed order, some of them already present.
    for (int i = 0; i != 301; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "k%03d", i * 37 % 301);
      holder->AddPair(CopiedUString<UTF8>(name), SharingPtr<JSONValue>(new JSONInteger(i)));
      expected[name] = "i" + std::to_string(i);
      if (i % 50 != 0 && i != 300) continue;
      for (const Kept& k : kept) {
        EXPECT_EQ(Canonical::Of(**k.found), expected[k.name]) << what << ": " << k.name;
        EXPECT_EQ(Str(k.at->first), k.name) << what;
        EXPECT_EQ(k.at->second.Get(), k.found->Get()) << what << ": " << k.name;
        auto next = expected.upper_bound(k.name);
        auto following = std::next(k.at);
        if (next == expected.end()) {
          EXPECT_EQ(following, object.end()) << what << ": " << k.name;
        } else {
          ASSERT_NE(following, object.end()) << what << ": " << k.name;
          EXPECT_EQ(Str(following->first), next->first) << what << ": " << k.name;
        }
        EXPECT_EQ(static_cast<std::size_t>(k.at - object.begin()),
                  static_cast<std::size_t>(std::distance(expected.begin(), expected.find(k.name))))
            << what << ": " << k.name;
      }
      EXPECT_EQ(keptEnd, object.end()) << what;
    }
    ExpectMembers(object, expected, what);
  }
}

// Pairs added while the object is walked: a member that sorts after the one
// at hand is visited later, one that sorts before it is not, and none is
// visited twice.
TEST(JSONMemberMap, PairsAddedWhileWalkingTheObject) {
  for (const char* document : {R"({"b1":1,"b2":2,"b3":3})", static_cast<const char*>(nullptr)}) {
    SharingPtr<JSONValue> holder = ObjectOf(document, {"b1", "b2", "b3"});
    const JSONObject& object = AsJSONObject(holder);
    std::vector<std::string> visited;
    for (const auto& member : object) {
      const std::string name = Str(member.first);
      visited.push_back(name);
      if (name[0] != 'b') continue;
      for (const std::string& added : {"a" + name, "c" + name}) {
        holder->AddPair(
            CopiedUString<UTF8>(UTextRange<UTF8>(added.data(), added.data() + added.size())),
            member.second);
      }
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"b1", "b2", "b3", "cb1", "cb2", "cb3"}))
        << (document != nullptr ? "read" : "by hand");
    EXPECT_EQ(object.Size(), 9u);
  }
}

// The order in which ManyPairsAddedInAnyOrderMatchAStdMap adds its names
// (indexes into names of that order).
std::vector<std::size_t> AddingOrder(const std::string& kind, std::size_t count) {
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i != count; ++i) order[i] = i;
  std::mt19937 random(7);
  if (kind == "reverse") {
    std::reverse(order.begin(), order.end());
  } else if (kind == "shuffled") {
    std::shuffle(order.begin(), order.end(), random);
  } else if (kind == "one before, then in order") {
    std::rotate(order.begin(), order.begin() + 1, order.end());
  } else if (kind == "in order, then shuffled") {
    std::shuffle(order.begin() + static_cast<std::ptrdiff_t>(count / 3), order.end(), random);
  } else if (kind == "evens, then odds from the back") {
    std::stable_partition(order.begin(), order.end(), [](std::size_t i) { return i % 2 == 0; });
    std::reverse(order.begin() + static_cast<std::ptrdiff_t>((count + 1) / 2), order.end());
  } else if (kind == "into one place") {
    // The first half in order, then the second from the back: each of those
    // sorts just before the one added last and after the first half, so
    // all go to the same place in the order.
    std::reverse(order.begin() + static_cast<std::ptrdiff_t>(count / 2), order.end());
  } else if (kind == "evens from the back, then odds in order") {
    std::stable_partition(order.begin(), order.end(), [](std::size_t i) { return i % 2 == 0; });
    std::reverse(order.begin(), order.begin() + static_cast<std::ptrdiff_t>((count + 1) / 2));
  } else if (kind != "in order") {
    // "<reversed> reversed, <low> low, then <in or against> name order into
    // one gap": the highest names and then the `low` lowest, from the back
    // (the name order in full chunks of 512, the low names in the front
    // one), then all the others, each sorting between the low names and the
    // high ones, so that all go to one place where two chunks meet.
    std::size_t reversed = 0;
    std::size_t low = 0;
    char direction[16] = {};
    if (std::sscanf(kind.c_str(), "%zu reversed, %zu low, then %15s", &reversed, &low,
                    direction) != 3) {
      ADD_FAILURE() << "no such order: " << kind;
      return {};
    }
    const std::size_t high = count - (reversed - low);
    order.clear();
    for (std::size_t i = count; i != high; --i) order.push_back(i - 1);
    for (std::size_t i = low; i != 0; --i) order.push_back(i - 1);
    for (std::size_t i = low; i != high; ++i) order.push_back(i);
    if (std::string(direction) == "against") {
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(reversed), order.end());
    }
  }
  // Names given again (new values for members present) among the new ones.
  for (std::size_t i = 0; i != count / 10; ++i) {
    const std::size_t at = 1 + random() % (count - 1);
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), order[random() % at]);
  }
  return order;
}

// Thousands of names added one by one in many orders, to a read object and
// to one made by hand: at checkpoints the object walks, counts, finds and
// jumps (begin() + n) as a std::map of the same names, and iterators and
// found values kept since earlier checkpoints still show their members (at
// the same address, with the latest value) and go on in the new order.
TEST(JSONMemberMap, ManyPairsAddedInAnyOrderMatchAStdMap) {
  constexpr std::size_t kNames = 5000;
  std::vector<std::string> names;
  for (std::size_t i = 0; i != kNames; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "m%05zu", i);
    // Some names longer than the others, all in their number's order.
    names.push_back(i % 7 == 0 ? name + std::string(20, 'x') : name);
  }
  const char* const kinds[] = {"in order",
                               "one before, then in order",
                               "reverse",
                               "shuffled",
                               "in order, then shuffled",
                               "evens, then odds from the back",
                               "into one place",
                               "evens from the back, then odds in order",
                               // The front chunk with room, then full.
                               "1000 reversed, 488 low, then in name order into one gap",
                               // Both chunks full.
                               "1024 reversed, 512 low, then in name order into one gap",
                               "1024 reversed, 512 low, then against name order into one gap"};
  for (const char* kind : kinds) {
    for (const bool read : {false, true}) {
      const std::string what = std::string(kind) + (read ? ", read object" : ", by hand");
      SharingPtr<JSONValue> holder =
          read ? Parse(R"({"m02500":"read","~":"last","":"first"})") : ObjectOf(nullptr, {});
      const JSONObject& object = AsJSONObject(holder);
      std::map<std::string, const JSONValue*> expected;
      for (const auto& member : object) expected[Str(member.first)] = member.second.Get();
      struct Kept {
        std::string name;
        const SharingPtr<JSONValue>* found;
        JSONMemberMap::const_iterator at;
      };
      std::vector<Kept> kept;
      std::mt19937 random(11);
      const std::vector<std::size_t> order = AddingOrder(kind, kNames);
      for (std::size_t i = 0; i != order.size(); ++i) {
        const std::string& name = names[order[i]];
        SharingPtr<JSONValue> value(new JSONInteger(static_cast<std::int64_t>(i)));
        expected[name] = value.Get();
        holder->AddPair(
            CopiedUString<UTF8>(UTextRange<UTF8>(name.data(), name.data() + name.size())),
            std::move(value));
        if (i % 400 != 399 && i + 1 != order.size()) continue;

        std::vector<std::string> walked;
        for (const auto& member : object) {
          walked.push_back(Str(member.first));
          ASSERT_EQ(member.second.Get(), expected[walked.back()]) << what << ": " << walked.back();
        }
        std::vector<std::string> expectedNames;
        for (const auto& entry : expected) expectedNames.push_back(entry.first);
        ASSERT_EQ(walked, expectedNames) << what << " after " << i + 1;
        ASSERT_EQ(object.Size(), expected.size()) << what;
        for (const auto& [n, v] : expected) {
          const SharingPtr<JSONValue>* found =
              object.Find(UTextRange<UTF8>(n.data(), n.data() + n.size()));
          ASSERT_TRUE(found != nullptr && found->Get() == v) << what << ": " << n;
        }
        EXPECT_EQ(object.Find("m02500~"), nullptr) << what;
        for (const std::size_t rank : {std::size_t{0}, expected.size() / 3, expected.size() - 1}) {
          EXPECT_EQ(Str(object.begin()[static_cast<std::ptrdiff_t>(rank)].first),
                    expectedNames[rank])
              << what << ": rank " << rank;
        }

        for (const Kept& k : kept) {
          const auto rank = static_cast<std::size_t>(
              std::lower_bound(expectedNames.begin(), expectedNames.end(), k.name) -
              expectedNames.begin());
          ASSERT_EQ(Str(k.at->first), k.name) << what;
          EXPECT_EQ(k.at->second.Get(), expected[k.name]) << what << ": " << k.name;
          EXPECT_EQ(object.Find(UTextRange<UTF8>(k.name.data(), k.name.data() + k.name.size())),
                    k.found)
              << what << ": " << k.name;
          EXPECT_EQ(k.found->Get(), expected[k.name]) << what << ": " << k.name;
          EXPECT_EQ(static_cast<std::size_t>(k.at - object.begin()), rank)
              << what << ": " << k.name;
          auto following = std::next(k.at);
          if (rank + 1 == expectedNames.size()) {
            EXPECT_EQ(following, object.end()) << what << ": " << k.name;
          } else {
            ASSERT_NE(following, object.end()) << what << ": " << k.name;
            EXPECT_EQ(Str(following->first), expectedNames[rank + 1]) << what << ": " << k.name;
          }
          auto preceding = std::prev(k.at);
          if (rank != 0) {
            EXPECT_EQ(Str(preceding->first), expectedNames[rank - 1]) << what << ": " << k.name;
          }
        }
        // Two more kept from here on: one member picked at random, and the first.
        for (const std::size_t rank : {random() % expectedNames.size(), std::size_t{0}}) {
          const std::string& n = expectedNames[rank];
          kept.push_back(Kept{n, object.Find(UTextRange<UTF8>(n.data(), n.data() + n.size())),
                              object.begin() + static_cast<std::ptrdiff_t>(rank)});
        }
      }
    }
  }
}

// One object of many members, in shuffled order with repeats, read whole.
TEST(JSONMemberMap, HugeFlatObject) {
  std::vector<std::string> names;
  for (int i = 0; i != 60000; ++i) names.push_back("member" + std::to_string(i * 7919 % 100003));
  for (int i = 0; i != 3000; ++i) names.push_back(names[static_cast<std::size_t>(i) * 13]);
  std::shuffle(names.begin(), names.end(), std::mt19937(3));
  std::string text = "{";
  Expected expected;
  for (std::size_t i = 0; i != names.size(); ++i) {
    text += (i != 0 ? ",\"" : "\"") + names[i] + "\":" + std::to_string(i);
    expected[names[i]] = "i" + std::to_string(i);
  }
  text += "}";
  ExpectMembers(AsJSONObject(Parse(text)), expected, "huge object");
}

}  // namespace
