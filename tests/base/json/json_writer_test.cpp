/*
 * Checks that calls on a JSONWriter produce the expected compact text, that escaping splits and
 * replaces bytes as expected, and that written text parses back into the tree it came from. Fixed
 * cases run through Written, which supplies a fresh writer and the document calls around each
 * case. Escaping is tested both as a direct call and as a pipeline stage, with CallRecorder
 * showing how the output is divided into calls. For the round trip, RandomTree builds a value,
 * TreeWriter walks it into a writer, and ParseJSON reads the result.
 */
#include "base/json/json_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "base/json/json_escaper.h"
#include "base/json/json_reading.h"
#include "base/pipeline/data_receiver.h"
#include "base/strings/ustring_builder.h"
#include "json_test_support.h"

namespace {

using json_test::Canonical;

std::string Str(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }

// Records the calls a receiver gets, to check what reaches the output.
class CallRecorder : public UTextReceiver<UTF8> {
 public:
  // Begin adds <, End adds > and each Receive wraps its bytes in parentheses, so a forwarded empty
  // piece would show as ().
  std::string calls;
  void Begin(std::uint32_t) override { calls += "<"; }
  void Receive(const char* begin, const char* end) override {
    calls += '(';
    calls.append(begin, end);
    calls += ')';
  }
  void End() override { calls += ">"; }
};

std::string Written(const std::function<void(JSONWriter&)>& calls) {
  UStringBuilder<UTF8> text(256);
  JSONWriter writer(text);
  writer.BeginDocument();
  calls(writer);
  writer.EndDocument();
  return Str(text.Text());
}

TEST(JSONWriter, WritesCompactText) {
  struct Case {
    std::function<void(JSONWriter&)> calls;
    const char* text;
  } const cases[] = {
      {[](JSONWriter& w) {
         w.BeginObject().Name("host").String("h").Name("user").String("u").Name("session");
         w.Null().EndObject();
       },
       R"({"host":"h","user":"u","session":null})"},
      {[](JSONWriter& w) {
         w.BeginObject().Name("a").String("x").Name("b").BeginArray().String("y").String("z");
         w.EndArray().EndObject();
       },
       R"({"a":"x","b":["y","z"]})"},
      {[](JSONWriter& w) { w.BeginObject().EndObject(); }, "{}"},
      {[](JSONWriter& w) { w.BeginArray().EndArray(); }, "[]"},
      {[](JSONWriter& w) { w.BeginArray().BeginObject().EndObject().BeginObject().EndObject().EndArray(); },
       "[{},{}]"},
      {[](JSONWriter& w) { w.BeginObject().Name("").String("").EndObject(); }, R"({"":""})"},
      {[](JSONWriter& w) { w.String("\xC3\xA9"); }, "\"\xC3\xA9\""},
      {[](JSONWriter& w) {
         // Free functions and the writer's own methods are mixed on one writer, so the comma
         // before "t" shows that they share its state.
         WriteJSONObjectBegin(w);
         w.Name("s");
         WriteJSONString(w, "a");
         w.Name("t");
         WriteJSONStringRange(w, "b");
         WriteJSONObjectEnd(w);
       },
       R"({"s":"a","t":"b"})"},
      // A second document after the first gets a comma: the flag is never reset.
      {[](JSONWriter& w) { w.BeginArray().EndArray().BeginArray().EndArray(); }, "[],[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.calls), c.text);
}

TEST(JSONWriter, EscapesControlsQuotesSlashesAndDel) {
  struct Case {
    // A std::string because one case starts with a zero byte, where a plain C string would end;
    // that case gives its length, 4.
    std::string text;
    const char* escaped;
  } const cases[] = {
      {"\"\\\t/'\x01", R"(\"\\\t\u002f\u0027\u0001)"},
      {"\b\f\n\r", R"(\b\f\n\r)"},
      {std::string("\0\x1b\x1f\x7f", 4), R"(\u0000\u001b\u001f\u007f)"},
      {"plain \xC3\xA9\xFF text", "plain \xC3\xA9\xFF text"},
      {"", ""},
  };
  for (const Case& c : cases) {
    UStringBuilder<UTF8> out(16);
    // EscapeJSONText sends no Begin of its own, so the builder is begun here.
    out.Begin(0);
    EscapeJSONText(UTextRange<UTF8>(c.text), out);
    EXPECT_EQ(Str(out.Text()), c.escaped) << c.text;
  }
  // Unchanged runs go out whole, each escape by itself; no Begin or End.
  CallRecorder calls;
  EscapeJSONText("ab\"cd/", calls);
  EXPECT_EQ(calls.calls, "(ab)(\\\")(cd)(\\u002f)");
}

TEST(JSONWriter, EscaperEscapesEachPieceAndForwardsBeginAndEnd) {
  CallRecorder target;
  JSONEscaper escaper;
  SetReceiver(escaper, static_cast<UTextReceiver<UTF8>*>(&target));
  escaper.Begin(0);
  // The empty piece leaves no () in the record, and the escapes on either side of it stay separate
  // calls.
  for (const char* piece : {"a\"", "", "/b"}) escaper.Receive(piece, piece + std::strlen(piece));
  escaper.End();
  EXPECT_EQ(target.calls, "<(a)(\\\")(\\u002f)(b)>");
}

// Writes a tree of strings, nulls, objects and arrays.
class TreeWriter : public JSONValueVisitor {
 public:
  explicit TreeWriter(JSONWriter& writer) : writer_(writer) {}
  void Object(const JSONObject& value) override {
    writer_.BeginObject();
    for (const auto& [name, member] : value) {
      writer_.Name(name);
      // The member visits this same visitor, so nested values go to the same writer right after
      // their name.
      member->Accept(*this);
    }
    writer_.EndObject();
  }
  void Array(const JSONArray& value) override {
    writer_.BeginArray();
    for (const auto& element : value) element->Accept(*this);
    writer_.EndArray();
  }
  void Null(const JSONNull&) override { writer_.Null(); }
  void String(const JSONString& value) override { writer_.String(value.Text()); }
  // RandomTree makes no booleans or numbers, so reaching one of these four methods fails the test.
  void Bool(const JSONBool&) override { ADD_FAILURE(); }
  void Float(const JSONFloat&) override { ADD_FAILURE(); }
  void UnsignedInteger(const JSONUnsignedInteger&) override { ADD_FAILURE(); }
  void Integer(const JSONInteger&) override { ADD_FAILURE(); }

 private:
  JSONWriter& writer_;
};

// At depth 0 only strings and nulls are drawn, which ends the recursion: depth 4 allows at most
// four containers inside one another.
SharingPtr<JSONValue> RandomTree(std::mt19937& random, int depth) {
  auto text = [&random] {
    std::string bytes(random() % 12, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() % 256);  // any byte at all
    return bytes;
  };
  int kind = static_cast<int>(random() % (depth > 0 ? 4 : 2));
  // The range points into a temporary string that lives until the end of this statement, so it is
  // valid while the constructor runs.
  if (kind == 0) return SharingPtr<JSONValue>(new JSONString(UTextRange<UTF8>(text())));
  if (kind == 1) return SharingPtr<JSONValue>(new JSONNull);
  SharingPtr<JSONValue> container(kind == 2 ? static_cast<JSONValue*>(new JSONArray)
                                            : static_cast<JSONValue*>(new JSONObject));
  for (unsigned i = random() % 5; i != 0; --i) {
    if (kind == 2) {
      container->AddValue(RandomTree(random, depth - 1));
    } else {
      // Both arguments draw from the same generator and C++ leaves their order open, so one seed
      // can give different trees with different compilers.
      container->AddPair(CopiedUString<UTF8>(UTextRange<UTF8>(text())), RandomTree(random, depth - 1));
    }
  }
  return container;
}

// Written text reads back into an equal tree, whatever bytes its strings hold.
TEST(JSONWriter, WrittenTextReadsBackEqual) {
  std::mt19937 random(5);
  for (int round = 0; round != 300; ++round) {
    SharingPtr<JSONValue> tree = RandomTree(random, 4);
    UStringBuilder<UTF8> text(256);
    // A new writer each round, since a reused one would put a comma before the next tree.
    JSONWriter writer(text);
    TreeWriter treeWriter(writer);
    writer.BeginDocument();
    tree->Accept(treeWriter);
    writer.EndDocument();
    EXPECT_EQ(Canonical::Of(*ParseJSON(text.Text())), Canonical::Of(*tree)) << Str(text.Text());
  }
}

}  // namespace
