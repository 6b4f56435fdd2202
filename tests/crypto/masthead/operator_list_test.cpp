/*
 * Drives ParseOperatorList with whole operator-list texts and compares the operators it leaves in
 * the masthead as short strings. Each text goes through Operators, which parses into a new
 * Masthead and turns the result into strings with Describe, so one comparison covers numbers,
 * names, flags and order. The parser's return value, which tells whether the version line matched,
 * is checked apart from the records. The last test calls OperatorListFieldValue directly, with and
 * without percent decoding.
 */
#include "crypto/masthead/operator_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Text(const CopiedUString<UTF8>& text) { return std::string(text.begin(), text.Length()); }

// An operator as "seq cn type dbname", then "E" when actions are enabled,
// "D" when dbis is set and "!" when invalid.
std::string Describe(const MastheadOperator& o) {
  return std::to_string(o.seq) + " " + Text(o.cn) + " " + Text(o.type) + " " + Text(o.dbname) +
         (o.actionsEnabled ? " E" : "") + (o.dbis ? " D" : "") + (o.valid ? "" : " !");
}

std::vector<std::string> Operators(const std::string& text, bool* versionMatched = nullptr) {
  Masthead masthead;
  // A leftover operator would be an extra entry in the result, so the rows that expect an empty
  // list also prove that it was cleared, even when the version line does not match.
  masthead.operators.push_back({});  // a read replaces what was there
  const bool matched = ParseOperatorList(masthead, UTextRange<UTF8>(std::string_view(text)), true);
  if (versionMatched != nullptr) *versionMatched = matched;
  std::vector<std::string> described;
  for (const MastheadOperator& o : masthead.operators) described.push_back(Describe(o));
  return described;
}

// Has no line end of its own, so that a row can add one or leave it off. The colon at the end
// matters too, as it closes the value of the last field.
const std::string kAlice = ":seq=1:cn=alice:type=op:dbname=db:actions=Enable:dbis=false:";

// Flag values differ in how they treat case: dbis=TRUE sets the flag, while actions=enable gives
// no "E", as for bob. Blanks inside a number are skipped, so "seq= 4 2" reads as 42. 4294967295 is
// dropped because it is -1 as a signed 32-bit number.
TEST(OperatorList, Records) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> operators;
  } rows[] = {
      {"one record", "version=2\n" + kAlice + "\n", {"1 alice op db E"}},
      {"fields in any order, CR LF, blanks before the first record",
       "VERSION=2\r\n \t\r\n:dbis=TRUE:actions=Disable:dbname=d:type=t:cn=c:seq= 4 2:\r\n",
       {"42 c t d D"}},
      {"a later record starts at the first colon after the line end",
       "version=2\n" + kAlice + "\nnoise" + ":seq=2:cn=bob:type=op:dbname=db:actions=enable:\n",
       {"1 alice op db E", "2 bob op db"}},
      {"percent escapes in either case; an invalid one empties the value",
       "version=2\n:seq=1:cn=a%3ab%2C:type=op:dbname=db:actions=Enable:\n"
       ":seq=2:cn=x%zz:type=op:dbname=db:actions=Enable:\n",
       {"1 a:b, op db E"}},
      {"a record without a line end after it is not read", "version=2\n" + kAlice, {}},
      {"the last field without a colon after it loses its value",
       "version=2\n:seq=1:cn=alice:type=op:dbname=db:actions=Enable\n", {}},
      {"seq 0, negative as a signed number, or with a letter drops the record",
       "version=2\n:seq=0:cn=a:type=op:dbname=db:actions=Enable:\n"
       ":seq=4294967295:cn=b:type=op:dbname=db:actions=Enable:\n"
       ":seq=1x:cn=c:type=op:dbname=db:actions=Enable:\n",
       {}},
      {"a record needs cn, type, dbname and actions",
       "version=2\n:seq=1:type=op:dbname=db:actions=Enable:\n:seq=2:cn=a:dbname=db:actions=E:\n"
       ":seq=3:cn=a:type=op:actions=E:\n:seq=4:cn=a:type=op:dbname=db:\n",
       {}},
      {"duplicates by cn and type in any case are both invalid",
       "version=2\n" + kAlice + "\n:seq=2:cn=ALICE:type=OP:dbname=other:actions=Enable:\n",
       {"1 alice op db E !", "2 ALICE OP other E !"}},
      {"a record with dbis never collides",
       "version=2\n" + kAlice + "\n:seq=2:cn=alice:type=op:dbname=db:actions=Enable:dbis=true:\n",
       {"1 alice op db E", "2 alice op db E D"}},
      {"another type is no duplicate",
       "version=2\n" + kAlice + "\n:seq=2:cn=alice:type=admin:dbname=db:actions=Enable:\n",
       {"1 alice op db E", "2 alice admin db E"}},
  };
  for (const auto& row : rows) {
    bool matched = false;
    EXPECT_EQ(Operators(row.text, &matched), row.operators) << row.what;
    // The version match does not depend on the records, so it must be true even in the rows where
    // all records are dropped.
    EXPECT_TRUE(matched) << row.what;
  }
}

TEST(OperatorList, TheVersionLineMustMatch) {
  for (const std::string& text : {"version=3\n" + kAlice + "\n", "version=2 \n" + kAlice + "\n",
                                 std::string("version=2\na")  /* 11 bytes are too few */, std::string("")}) {
    // Starts as the opposite of the expected result, so that a value left unset would fail the
    // test.
    bool matched = true;
    EXPECT_TRUE(Operators(text, &matched).empty()) << text;
    EXPECT_FALSE(matched) << text;
  }
}

TEST(OperatorList, FieldValuesWithoutPercentDecoding) {
  // The name is passed with its leading colon and its equals sign, and the value runs to the next
  // colon. In "a%2:" that colon cuts the escape after one digit, which empties the whole value. A
  // missing field gives the same empty text, so the two cases cannot be told apart by the value.
  EXPECT_EQ(Text(OperatorListFieldValue(":cn=a%20b:", ":cn=", false)), "a%20b");
  EXPECT_EQ(Text(OperatorListFieldValue(":cn=a%20b:", ":cn=", true)), "a b");
  EXPECT_EQ(Text(OperatorListFieldValue(":cn=a%2:", ":cn=", true)), "");
  EXPECT_EQ(Text(OperatorListFieldValue(":type=x:", ":cn=", true)), "");
}

}  // namespace
