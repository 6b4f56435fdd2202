/*
 * Checks the tree of JSON values from building to release. Many tests parse a text and compare
 * Canonical's one-line form of the tree; others build nodes by hand and use IsUnique to see
 * whether a container still holds a child. Around the tree it checks the accessors and their
 * errors, the maker that turns parser events into values, a reader over bytes in memory, and
 * reading from a file.
 */
#include "base/json/json_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/errors/data_overflow.h"
#include "base/files/file_io_error.h"
#include "base/files/file_location.h"
#include "base/files/file_reading_path.h"
#include "base/files/whole_file_writing.h"
#include "base/json/json_access.h"
#include "base/json/json_errors.h"
#include "base/json/json_parser.h"
#include "base/json/json_reading.h"
#include "base/json/json_value_maker.h"
#include "base/pipeline/const_data_reader.h"
#include "base/pipeline/data_reader.h"
#include "json_test_support.h"
#include "tests/win32/temp_directory.h"

namespace {

using json_test::Canonical;

std::string Str(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }

SharingPtr<JSONValue> Parse(const std::string& text) { return ParseJSON(UTextRange<UTF8>(text)); }

// Each top-level text becomes the kind its form asks for.
TEST(JSONValues, KindsOfParsedValues) {
  // In the expected form hi is s2:6869, its length and its bytes in hex. An integer is i when it
  // fits 64 signed bits and u when it needs the unsigned range.
  struct Case {
    const char* text;
    const char* canonical;
  } const cases[] = {
      {"\"hi\"", "s2:6869"},
      {"42", "i42"},
      {"-1.5", "dbff8000000000000"},
      {"18446744073709551615", "u18446744073709551615"},
      {"9223372036854775807", "i9223372036854775807"},
      {"-9223372036854775808", "i-9223372036854775808"},
      {"true", "T"},
      {"false", "F"},
      {"null", "N"},
      {"[]", "[]"},
      {"{}", "{}"},
      // The later of two equal names wins; members iterate in name order.
      {R"({"b":1,"a":[true,null],"b":"x"})", "{s1:61:[T,N],s1:62:s1:78}"},
  };
  for (const Case& c : cases) {
    SharingPtr<JSONValue> value = Parse(c.text);
    ASSERT_TRUE(value) << c.text;
    EXPECT_EQ(Canonical::Of(*value), c.canonical) << c.text;
  }
  EXPECT_TRUE(Parse("null")->IsNull());
  EXPECT_TRUE(Parse("{}")->IsObject());
  EXPECT_TRUE(Parse("[]")->IsArray());
  EXPECT_FALSE(Parse("0")->IsNull() || Parse("0")->IsObject() || Parse("0")->IsArray());
}

TEST(JSONValues, ObjectsIterateInByteOrderOfNames) {
  SharingPtr<JSONValue> value = Parse(R"({"a":1,"ab":2,"B":3,"":4,"\u00e9":5,"b":6})");
  std::vector<std::string> names;
  for (const auto& member : AsJSONObject(value)) names.push_back(Str(member.first));
  // Names are ordered as unsigned bytes: B is 42 and a is 61 in hex, a name comes before a longer
  // one that starts with it, and the accented name begins with C3 and comes last. Signed bytes
  // would put it before B.
  EXPECT_EQ(names, (std::vector<std::string>{"", "B", "a", "ab", "b", "\xC3\xA9"}));

  const JSONObject& object = AsJSONObject(value);
  ASSERT_NE(object.Find("ab"), nullptr);
  // Find returns a pointer to the member's SharingPtr, so it takes two dereferences to reach the
  // value.
  EXPECT_EQ(Canonical::Of(**object.Find("ab")), "i2");
  EXPECT_EQ(object.Find("A"), nullptr);  // an exact byte match only
  // The object has a member named a, so finding nothing here depends on the null byte counting as
  // part of the name.
  EXPECT_EQ(object.Find("a\0"), nullptr);
  EXPECT_EQ(object.Size(), 6u);
}

TEST(JSONValues, AddPairReplacesAndReleasesTheOldValue) {
  JSONObject object;
  SharingPtr<JSONValue> first(new JSONInteger(1));
  object.AddPair(CopiedUString<UTF8>("k"), first);
  // The object now shares the value; without this check the IsUnique after the replacement would
  // prove nothing.
  EXPECT_FALSE(first.IsUnique());
  object.AddPair(CopiedUString<UTF8>("k"), SharingPtr<JSONValue>(new JSONString("new")));
  EXPECT_TRUE(first.IsUnique());  // the object let go of it
  EXPECT_EQ(object.Size(), 1u);
  EXPECT_EQ(Canonical::Of(object), "{s1:6b:s3:6e6577}");

  JSONArray array;
  // An array keeps repeated values and the order of adding, where an object sorts and replaces.
  for (int i : {3, 1, 3}) array.AddValue(SharingPtr<JSONValue>(new JSONInteger(i)));
  EXPECT_EQ(Canonical::Of(array), "[i3,i1,i3]");
}

TEST(JSONValues, OnlyContainersTakeChildren) {
  SharingPtr<JSONValue> child(new JSONNull);
  // The array is in this list because it takes values but no named pairs.
  std::vector<SharingPtr<JSONValue>> values = {
      SharingPtr<JSONValue>(new JSONString("s")), SharingPtr<JSONValue>(new JSONInteger(1)),
      SharingPtr<JSONValue>(new JSONNull), SharingPtr<JSONValue>(new JSONArray)};
  for (const auto& value : values) {
    try {
      value->AddPair(CopiedUString<UTF8>("n"), child);
      ADD_FAILURE() << "AddPair accepted";
    } catch (const DebuggableException& e) {
      EXPECT_EQ(std::string(e.what()), "class CannotAddJSONPair");
    }
  }
  JSONObject object;
  try {
    object.AddValue(child);
    ADD_FAILURE() << "AddValue accepted";
  } catch (const DebuggableException& e) {
    EXPECT_EQ(std::string(e.what()), "class CannotAddJSONValue");
  }
}

TEST(JSONValues, TypedAccessors) {
  SharingPtr<JSONValue> text = Parse("\"caf\\u00e9\"");
  CopiedUString<UTF8> copied;
  AutoUString<UTF8> automatic;
  GetJSONStringValue(text, copied);
  GetJSONString(text, automatic);
  EXPECT_EQ(Str(copied), "caf\xC3\xA9");
  EXPECT_EQ(Str(automatic), "caf\xC3\xA9");
  EXPECT_EQ(Str(AsJSONString(text.Get()).Text()), "caf\xC3\xA9");

  // asObject picks the accessor to call. An empty pointer must give the same mismatch as a value
  // of the wrong kind.
  struct Case {
    SharingPtr<JSONValue> value;
    bool asObject;
    const char* expected;
  } const cases[] = {
      {Parse("[]"), true, "object"},
      {Parse("\"x\""), true, "object"},
      {SharingPtr<JSONValue>(), true, "object"},
      {Parse("{}"), false, "string"},
      {Parse("7"), false, "string"},
      {SharingPtr<JSONValue>(), false, "string"},
  };
  for (const Case& c : cases) {
    try {
      if (c.asObject) {
        AsJSONObject(c.value);
      } else {
        GetJSONStringValue(c.value, copied);
      }
      ADD_FAILURE() << "no mismatch for " << c.expected;
    } catch (const JSONTypeMismatch& e) {
      EXPECT_EQ(Str(e.ExpectedType()), c.expected);
      EXPECT_EQ(std::string(e.what()), "class JSONTypeMismatch");
    }
  }
  EXPECT_THROW(AsJSONString(nullptr), JSONTypeMismatch);
}

TEST(JSONValues, TypeMismatchDescriptions) {
  const std::string start = "Invalid JSON: Invalid required value type, expected type: ";
  const std::string malformed = "Invalid JSON: Malformed JSON - JSONTypeMismatch";
  struct Case {
    // A reference, because copying into a JSONTypeMismatch would cut off the derived part and with
    // it the key and type name. The errors are declared before the table and so outlive it.
    const JSONTypeMismatch& error;
    const char* typeName;
    std::string description;
  };
  JSONTypeMismatch object("object");
  JSONTypeMismatch untyped("");
  JSONValueFieldTypeMismatch field("string", "host");
  // With an empty type the description falls back to the malformed text, even though a key is
  // given.
  JSONValueFieldTypeMismatch untypedField("", "host");
  JSONArrayElementTypeMismatch element("string");
  const Case cases[] = {
      {object, "class JSONTypeMismatch", start + "\"object\""},
      {untyped, "class JSONTypeMismatch", malformed},
      {field, "class JSONValueFieldTypeMismatch", start + "\"string\" for \"host\" key."},
      {untypedField, "class JSONValueFieldTypeMismatch", malformed},
      {element, "class JSONArrayElementTypeMismatch", start + "\"string\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Str(c.error.Description()), c.description);
    EXPECT_EQ(std::string(c.error.what()), c.typeName);
    EXPECT_EQ(Str(c.error.Message()), c.typeName);
  }

  // Copies carry their texts, also when thrown and caught through the base.
  try {
    // The throw copies field and the handler sees that copy through its base, so the key in the
    // description must have been copied along.
    throw JSONValueFieldTypeMismatch(field);
  } catch (const JSONTypeMismatch& e) {
    EXPECT_EQ(Str(e.Description()), start + "\"string\" for \"host\" key.");
    EXPECT_EQ(Str(e.ExpectedType()), "string");
  }
  try {
    throw JSONArrayElementTypeMismatch(element);
  } catch (const JSONTypeMismatch& e) {
    EXPECT_EQ(Str(e.Description()), start + "\"string\"");
  }
  NoSuchJSONValue missing("session");
  NoSuchJSONValue copy(missing);
  EXPECT_EQ(Str(copy.MemberName()), "session");
  EXPECT_EQ(std::string(copy.what()), "class NoSuchJSONValue");
}

TEST(JSONValues, ReadingFailures) {
  struct Case {
    std::string text;
    bool invalid;  // InvalidJSON, else DataOverflow
  } const cases[] = {
      {"", true},
      {" \t\r\n", true},
      {"\xEF\xBB\xBF", true},
      {"[1,]", true},
      {"{\"a\":1", true},
      {std::string(129, '1'), false},
  };
  for (const Case& c : cases) {
    if (c.invalid) {
      EXPECT_THROW(Parse(c.text), InvalidJSON) << c.text;
    } else {
      EXPECT_THROW(Parse(c.text), DataOverflow) << c.text;
    }
  }
}

// The maker's own refusals, for events the parser never sends.
TEST(JSONValues, MakerNeedsAValueWhereOneIsExpected) {
  {
    JSONValueMaker maker;
    EXPECT_THROW(maker.Value(), NoJSONValue);
    EXPECT_THROW(maker.EndArray(), NoJSONValue);
  }
  {
    JSONValueMaker maker;
    // Inside an object a value needs a name first; with none pending the maker has nowhere to put
    // it.
    maker.BeginObject();
    EXPECT_THROW(maker.Integer(1), NoJSONValue);  // no pending name
  }
  {
    JSONValueMaker maker;
    maker.Integer(1);
    EXPECT_THROW(maker.Integer(2), DebuggableException);  // a scalar takes no element
  }
  {
    // A name waits while its object-valued member is open.
    JSONValueMaker maker;
    maker.BeginObject();
    for (const char* name : {"outer", "inner"}) {
      maker.BeginName();
      maker.Text(UTextRange<UTF8>(name));
      maker.EndName();
      // Only outer opens a second object, so its name is still unused while inner is collected. A
      // maker that kept a single name would lose outer here.
      if (name[0] == 'o') maker.BeginObject();
    }
    maker.BeginString();
    maker.Text(UTextRange<UTF8>("v"));
    maker.EndString();
    maker.EndObject();
    maker.EndObject();
    EXPECT_EQ(Canonical::Of(*maker.Value()), "{s5:6f75746572:{s5:696e6e6572:s1:76}}");
  }
}

TEST(JSONValues, ConstDataReader) {
  const std::uint8_t bytes[] = {1, 2, 3};
  ConstDataReader reader(bytes, bytes + 3);
  std::uint8_t buffer[4] = {0, 0, 0, 0};
  // Four bytes are asked of three. The loop's first pass then expects all three, so a failed
  // ReadFully must not consume any.
  EXPECT_THROW(reader.ReadFully(buffer, buffer + 4), NoMoreData);
  EXPECT_TRUE(reader.HasMore());
  for (int pass = 0; pass != 2; ++pass) {
    // Read takes what there is and does not throw when data runs short: with room for four and
    // data for three, position ends at buffer + 3.
    ByteCursor out{buffer, buffer + 4};
    reader.Read(out);
    EXPECT_EQ(out.position, buffer + 3);
    EXPECT_EQ(buffer[2], 3);
    EXPECT_TRUE(reader.AtEnd());
    reader.Rewind();
  }
  // After the rewind this takes 1 and 2, so the next Read finds just the 3 and stores it at
  // buffer[0].
  reader.ReadFully(buffer, buffer + 2);
  ByteCursor small{buffer, buffer + 4};
  reader.Read(small);
  EXPECT_EQ(small.position, buffer + 1);
  EXPECT_EQ(buffer[0], 3);
  // An empty request succeeds even with the data used up.
  EXPECT_NO_THROW(reader.ReadFully(buffer, buffer));
}

TEST(JSONValues, ReadJSONFile) {
  TempDirectory directory;
  FileLocation location(UTextRange<UTF8>(directory.Path("cli.config")));
  WindowsPlatform::WriteWholeFile(R"({"host":"h","user":"u","session":null})", location);
  EXPECT_EQ(Canonical::Of(*ReadJSONFile(location)),
            "{s4:686f7374:s1:68,s7:73657373696f6e:N,s4:75736572:s1:75}");

  // Longer than one piece of the pump, with a string across the boundaries.
  std::string text = "[\"" + std::string(10000, 'x') + "\",1]";
  WindowsPlatform::WriteWholeFile(UTextRange<UTF8>(text), location);
  SharingPtr<JSONValue> value = ReadJSONFile(location);
  ASSERT_TRUE(value->IsArray());
  EXPECT_EQ(AsJSONString(static_cast<JSONArray&>(*value)[0].Get()).Text().Length(), 10000u);

  // The file is closed again after a failure: a writer may open it, which
  // an open reader that does not share with writers would prevent.
  WindowsPlatform::WriteWholeFile("{\"host\":", location);
  {
    // A control: an open reader that does not share makes the writer fail, so the writer's success
    // further down shows that ReadJSONFile closed its file. The block closes this reader before
    // that check.
    WindowsPlatform::FileReadingPath reader(location, false);
    EXPECT_THROW(WindowsPlatform::FileWritingPath writer(location), FileIOError);
  }
  EXPECT_THROW(ReadJSONFile(location), InvalidJSON);
  EXPECT_NO_THROW(WindowsPlatform::FileWritingPath writer(location));

  EXPECT_THROW(ReadJSONFile(FileLocation(UTextRange<UTF8>(directory.Path("missing")))),
               FileNotFoundError);
}

// A tree 200,000 levels deep is released without a recursion per level,
// and a subtree still shared elsewhere survives its parent.
TEST(JSONValues, DeepTreesAreReleasedIteratively) {
  SharingPtr<JSONValue> shared(new JSONObject);
  shared->AddPair(CopiedUString<UTF8>("kept"), SharingPtr<JSONValue>(new JSONArray));
  {
    SharingPtr<JSONValue> root(new JSONArray);
    // The next level is attached here. At the end of the block innermost goes first, while the
    // parent still holds its node, and then root lets go of the whole chain.
    SharingPtr<JSONValue> innermost = root;
    for (int level = 0; level != 200000; ++level) {
      // Odd levels are arrays, even levels objects. The casts give both branches one pointer type,
      // without which the conditional would not compile.
      SharingPtr<JSONValue> next(level % 2 ? static_cast<JSONValue*>(new JSONArray)
                                           : static_cast<JSONValue*>(new JSONObject));
      if (innermost->IsArray()) {
        innermost->AddValue(next);
      } else {
        innermost->AddPair(CopiedUString<UTF8>("k"), next);
      }
      // Level 11 is odd and thus an array, so AddValue is accepted; an object would throw
      // CannotAddJSONValue.
      if (level == 11) next->AddValue(shared);
      innermost = next;
    }
  }
  // The array that held shared is gone and has given up its reference, but what shared contains
  // must be untouched.
  EXPECT_TRUE(shared.IsUnique());
  EXPECT_EQ(Canonical::Of(*shared), "{s4:6b657074:[]}");
}

}  // namespace
