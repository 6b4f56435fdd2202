// The members of objects: read in any order, with names repeated, nested or
// longer than a string's inline room, and added to after reading; they
// iterate in the byte order of their names and are found by exact name.
#include "base/json/json_member_map.h"

#include <gtest/gtest.h>

#include <algorithm>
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
