// The storage of parsed trees: every value, member and element of a document
// shares the document's storage, which must last exactly as long as any part
// of the tree is held, wherever and whenever that part is let go of.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/json/json_access.h"
#include "base/json/json_parser.h"
#include "base/json/json_reading.h"
#include "base/json/json_value.h"
#include "json_test_support.h"

namespace {

using json_test::Canonical;

SharingPtr<JSONValue> Parse(const std::string& text) { return ParseJSON(UTextRange<UTF8>(text)); }

std::string Str(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }

const SharingPtr<JSONValue>& Member(const SharingPtr<JSONValue>& object, const char* name) {
  const SharingPtr<JSONValue>* found = AsJSONObject(object).Find(name);
  if (found == nullptr) throw std::runtime_error(std::string("no member ") + name);
  return *found;
}

// Parts of a tree outlive the rest of it, and trees changed after reading
// (members replaced, members and elements added, past the room of the
// first storage) read and release as trees made by hand do.
TEST(JSONTreeStorage, PartsOutliveTheirDocumentAndTreesChangeAfterReading) {
  SharingPtr<JSONValue> kept;
  SharingPtr<JSONValue> scalar;
  {
    SharingPtr<JSONValue> root = Parse(R"({"a":{"b":[1,"x",[true,null]]},"c":2.5,"d":[]})");
    kept = Member(root, "a");
    scalar = Member(root, "c");
    root->AddPair(CopiedUString<UTF8>("c"), SharingPtr<JSONValue>(new JSONInteger(3)));
    SharingPtr<JSONValue> elements = Member(root, "d");
    for (int i = 0; i != 20000; ++i) {
      elements->AddValue(SharingPtr<JSONValue>(new JSONInteger(i)));
      root->AddPair(CopiedUString<UTF8>(std::to_string(i)), elements);
    }
    EXPECT_EQ(static_cast<const JSONArray&>(*elements).Count(), 20000u);
    EXPECT_EQ(AsJSONObject(root).Size(), 20003u);
  }
  EXPECT_TRUE(kept.IsUnique());
  EXPECT_EQ(Canonical::Of(*kept), "{s1:62:[i1,s1:78,[T,N]]}");
  EXPECT_EQ(Canonical::Of(*scalar), "d4004000000000000");
  Member(kept, "b")->AddValue(scalar);
  EXPECT_EQ(Canonical::Of(*kept), "{s1:62:[i1,s1:78,[T,N],d4004000000000000]}");
}

// Large and deep documents, one after another, so that storage let go of by
// one tree is taken by the next: arrays with more elements than one piece of
// storage holds, long texts, and the deepest nesting read.
TEST(JSONTreeStorage, LargeAndDeepDocumentsOneAfterAnother) {
  for (int round = 0; round != 3; ++round) {
    std::string text = "[";
    for (int i = 0; i != 50000; ++i) {
      text += (i != 0 ? "," : "") + std::string("{\"n\":") + std::to_string(i) + ",\"s\":\"" +
              std::string(static_cast<std::size_t>(i % 200), 'x') + "\"}";
    }
    text += "]";
    SharingPtr<JSONValue> wide = Parse(text);
    const auto& array = static_cast<const JSONArray&>(*wide);
    ASSERT_EQ(array.Count(), 50000u);
    for (std::size_t i : {0u, 4999u, 49999u}) {
      std::string name = std::to_string(i);
      EXPECT_EQ(Canonical::Of(*Member(array[i], "n")), "i" + name);
      CopiedUString<UTF8> s;
      GetJSONStringValue(Member(array[i], "s"), s);
      EXPECT_EQ(std::string(s.begin(), s.end()), std::string(i % 200, 'x'));
    }

    const int depth = static_cast<int>(JSONParser::kMaxDepth);
    SharingPtr<JSONValue> deep = Parse(std::string(depth, '[') + "7" + std::string(depth, ']'));
    SharingPtr<JSONValue> at = deep;
    for (int level = 0; level != depth; ++level) {
      ASSERT_TRUE(at->IsArray());
      at = static_cast<const JSONArray&>(*at)[0];
    }
    EXPECT_EQ(Canonical::Of(*at), "i7");
  }
}

// Containers of one read tree grow on two threads at once: their new room is
// cut from the document's storage under its lock.
TEST(JSONTreeStorage, ContainersOfOneTreeGrowOnTwoThreads) {
  SharingPtr<JSONValue> root = Parse(R"({"a":[0],"b":[0],"c":{"0":0},"d":{"0":0}})");
  auto grow = [&root](const char* array, const char* object) {
    for (int i = 1; i != 3000; ++i) {
      Member(root, array)->AddValue(SharingPtr<JSONValue>(new JSONInteger(i)));
      Member(root, object)
          ->AddPair(CopiedUString<UTF8>(std::to_string(3000 - i)),
                    SharingPtr<JSONValue>(new JSONInteger(i)));
    }
  };
  std::thread first(grow, "a", "c");
  std::thread second(grow, "b", "d");
  first.join();
  second.join();
  for (const char* name : {"a", "b"}) {
    const auto& array = static_cast<const JSONArray&>(*Member(root, name));
    ASSERT_EQ(array.Count(), 3000u);
    EXPECT_EQ(Canonical::Of(*array[2999]), "i2999");
  }
  for (const char* name : {"c", "d"}) {
    const JSONObject& object = AsJSONObject(Member(root, name));
    ASSERT_EQ(object.Size(), 3000u);
    EXPECT_EQ(Canonical::Of(**object.Find("1")), "i2999");
    EXPECT_EQ(Str(object.begin()->first), "0");
    EXPECT_EQ(Str((--object.end())->first), "999");
  }
}

// Parts of one tree let go of on several threads at once, the root first.
TEST(JSONTreeStorage, PartsReleasedOnSeveralThreads) {
  std::string text = "[";
  for (int i = 0; i != 8; ++i) {
    text += (i != 0 ? "," : "") + std::string("{\"items\":[");
    for (int j = 0; j != 2000; ++j) text += (j != 0 ? ",\"" : "\"") + std::to_string(j) + "\"";
    text += "]}";
  }
  text += "]";
  for (int round = 0; round != 20; ++round) {
    std::vector<SharingPtr<JSONValue>> parts;
    {
      SharingPtr<JSONValue> root = Parse(text);
      for (const SharingPtr<JSONValue>& element : static_cast<const JSONArray&>(*root)) {
        parts.push_back(element);
      }
    }
    std::vector<std::thread> threads;
    for (SharingPtr<JSONValue>& part : parts) {
      threads.emplace_back([held = std::move(part)]() mutable {
        EXPECT_EQ(static_cast<const JSONArray&>(*Member(held, "items")).Count(), 2000u);
        held = SharingPtr<JSONValue>();
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
}

}  // namespace
