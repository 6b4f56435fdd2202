/*
 * Tests the expansion of "{name}" format strings and the override tables that can replace such a
 * text at run time. Values go in as ranges over caller-owned strings, and results are copied into
 * std::string before they are compared. The formatter cases cover binding, the built-in names that
 * start with "_", failures, and the scanner that splits a text into literal and variable tokens.
 * The override cases work on three levels: a single sorted table, a context that searches several
 * tables, and the linked list and cursors that hold their entries. Only a scoped helper registers
 * a table in the process-wide context, and it takes it out again.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/format/format_arguments.h"
#include "base/format/format_override_context.h"
#include "base/format/format_string.h"
#include "base/format/message_formatter.h"

namespace {

using Range = UTextRange<UTF8>;

// Copies by length, so no terminating NUL is needed. The copy owns its bytes, which lets callers
// pass a temporary, as in S(three.Expand()).
std::string S(const Range& r) { return std::string(r.begin(), r.Length()); }

// The ranges only point into `arguments`, which outlives the call; the result is copied out by S
// before they go away.
std::string Expand(const FormatString& format, const std::vector<std::string>& arguments) {
  std::vector<Range> ranges;
  for (const std::string& argument : arguments) {
    ranges.emplace_back(argument.data(), argument.data() + argument.size());
  }
  return S(ExpandFormatString(format, ranges));
}

// The text of the formatter's exception, or "no exception".
std::string FailureOf(const char* format, const std::vector<std::string>& arguments) {
  // The format is fixed so that a registered override cannot change which fault is met. An
  // exception not derived from DebuggableException passes through and fails the test.
  try {
    Expand(FixedFormatString(format), arguments);
  } catch (const DebuggableException& e) {
    return e.what();
  }
  return "no exception";
}

// Registers one override table in the process-wide context for a test.
class ScopedOverrides {
 public:
  explicit ScopedOverrides(const FormatOverrideTable& table) : entry_(table) {
    // The context links entry_ itself, not a copy, so this object has to stay in place while it is
    // registered.
    FormatOverrideContext::Instance().AddTable(entry_);
  }
  // The body runs before entry_ is destroyed, so the context never keeps a link to a dead entry,
  // even when a test leaves early.
  ~ScopedOverrides() { FormatOverrideContext::Instance().RemoveTable(entry_); }

 private:
  FormatOverrideEntry entry_;
};

}  // namespace

TEST(MessageFormatter, ExpandsVariablesInOrderOfAppearance) {
  struct Case {
    const char* format;
    std::vector<std::string> arguments;
    std::string expected;
  };
  // Built-in variables take no value from the list: "{e}{_tab}{e2}" has three variables but needs
  // two values.
  const Case cases[] = {
      {"Value {v}", {"42"}, "Value 42"},
      {"", {}, ""},
      {"plain text", {}, "plain text"},
      {"{_obrace}x{_cbrace}", {}, "{x}"},
      {"a{_crlf}b", {}, "a\r\nb"},
      {"{_cr}{_lf}{_tab}", {}, "\r\n\t"},
      {"a}b", {}, "a}b"},              // a lone "}" is literal
      {"{b} then {a}", {"first", "second"}, "first then second"},  // order, not names
      {"{a}{a}", {"y", "x"}, "xx"},    // each occurrence binds; lookup takes the smallest
      {"{-b}", {"v"}, "v"},            // the first byte of a name is free
      {"{{b}", {"v"}, "v"},            // one variable, named "{b"
      {"{a_1} {Z9}", {"p", ""}, "p "},  // an empty value
      {"{e}{_tab}{e2}", {"\xc3\xa9", "\xe2\x82\xac"}, "\xc3\xa9\t\xe2\x82\xac"},
      {"HTTP Error {code}: {error}", {"404", "Not Found"}, "HTTP Error 404: Not Found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Expand(FormatString(c.format), c.arguments), c.expected) << c.format;
  }
}

TEST(MessageFormatter, FailuresNameTheFirstFaultyToken) {
  struct Case {
    const char* format;
    std::vector<std::string> arguments;
    const char* failure;
  };
  // Three values for two variables give TooFewFormatArguments, and one value for two gives
  // TooManyFormatArguments. In "}{" the first brace is literal, so the fault is the unclosed
  // second one.
  const Case cases[] = {
      {"{a} and {b}", {"1", "2", "3"}, "class TooFewFormatArguments"},
      {"plain", {"1"}, "class TooFewFormatArguments"},
      {"{a} and {b}", {"1"}, "class TooManyFormatArguments"},
      {"{a}", {}, "class TooManyFormatArguments"},
      {"abc{", {}, "class BadFormatStringError"},
      {"{a}{", {"1"}, "class BadFormatStringError"},
      {"}{", {}, "class BadFormatStringError"},
      {"{}", {}, "class ImproperFormatVariableName"},
      {"{a-b}", {"1"}, "class ImproperFormatVariableName"},
      {"{a b}", {"1"}, "class ImproperFormatVariableName"},
      {"{_x}", {}, "class UndefinedFormatVariable"},
      {"{_}", {}, "class UndefinedFormatVariable"},
      {"{_Tab}", {}, "class UndefinedFormatVariable"},  // built-in names are exact
      // Text order decides between faults.
      {"{a-b}{_x}", {"1"}, "class ImproperFormatVariableName"},
      {"{_x}{}", {}, "class UndefinedFormatVariable"},
      {"{a}{_x}", {}, "class TooManyFormatArguments"},
  };
  for (const Case& c : cases) {
    // FailureOf returns a std::string, so this compares the characters and not two pointers.
    EXPECT_EQ(FailureOf(c.format, c.arguments), c.failure) << c.format;
  }
}

TEST(MessageFormatter, ChainedArguments) {
  FormatArguments<1> one(FormatString("{a}-{b}-{c}"), "1");
  FormatArguments<2> two(one, "2");
  FormatArguments<3> three(two, "3");
  EXPECT_EQ(S(three.Expand()), "1-2-3");
  EXPECT_EQ(S(three.Format().KeyText()), "{a}-{b}-{c}");
  EXPECT_EQ(S(three.Arguments()[0]), "1");
  EXPECT_EQ(S(FormatArguments<1>(FormatString("Value {v}"), "42").Expand()), "Value 42");
  // Building `three` from `two` left `two` unchanged: it still has two values for three variables.
  EXPECT_THROW(two.Expand(), TooManyFormatArguments);
}

TEST(MessageFormatter, ResultIsExactlyItsLength) {
  std::string longValue(100, 'x');
  CopiedUString<UTF8> result = FormatArguments<1>(FormatString("<{v}>"), Range(longValue.data(), longValue.data() + longValue.size())).Expand();
  EXPECT_EQ(S(result), "<" + longValue + ">");
  // 1 + 100 + 1 bytes: the buffer has no spare room beyond the text.
  EXPECT_EQ(result.Capacity(), 102u);
  CopiedUString<UTF8> shortResult = FormatArguments<1>(FormatString("<{v}>"), "x").Expand();
  EXPECT_TRUE(shortResult.IsInline());
}

TEST(MessageFormatter, ScannerTokens) {
  struct Token {
    bool variable;
    std::string text;
    bool operator==(const Token&) const = default;
  };
  struct Case {
    const char* format;
    std::vector<Token> tokens;
  };
  // A variable runs from its "{" to the first "}", so "{{b}}" gives the name "{b" and then a
  // literal "}". The scanner reports the empty name in "{}" as a token; rejecting it is left to
  // the expansion.
  const Case cases[] = {
      {"a{b}c", {{false, "a"}, {true, "b"}, {false, "c"}}},
      {"{{b}}", {{true, "{b"}, {false, "}"}}},
      {"{}x", {{true, ""}, {false, "x"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<Token> tokens;
    // Next() describes the token at `position` and sets nextPosition; the loop step does the
    // moving. An empty text never enters the loop and so has no tokens.
    for (FormatScanner scanner{Range(c.format)}; scanner.position != scanner.textEnd;
         scanner.position = scanner.nextPosition) {
      scanner.Next();
      tokens.push_back({scanner.isVariable == 1, S(scanner.Token())});
    }
    EXPECT_EQ(tokens, c.tokens) << c.format;
  }
  // At the end there is no token, and nextPosition stays at textEnd, so a further step goes
  // nowhere.
  FormatScanner atEnd{Range("ab")};
  atEnd.position = atEnd.textEnd;
  atEnd.Next();
  EXPECT_EQ(atEnd.tokenBegin, nullptr);
  EXPECT_EQ(atEnd.nextPosition, atEnd.textEnd);
}

TEST(FormatOverrides, ReplaceTheEffectiveText) {
  static constexpr FormatOverridePair pairs[] = {
      {"Hello {name}", "{name}, hello"},
      {"Size {n}", "{n} bytes ({unbound})"},
  };
  // The table points into `pairs`, so the array must be static for the table to be constexpr.
  static constexpr FormatOverrideTable table(pairs);
  ScopedOverrides overrides(table);

  // The value is bound through the key's variables, here name = "Ann", and the replacement text is
  // then expanded with that binding.
  EXPECT_EQ(S(FormatArguments<1>(FormatString("Hello {name}"), "Ann").Expand()), "Ann, hello");
  // The replacement names a variable the key does not bind.
  EXPECT_THROW(FormatArguments<1>(FormatString("Size {n}"), "3").Expand(), UndefinedFormatVariable);
  // A fixed format string ignores overrides.
  FormatString fixed = FixedFormatString("Hello {name}");
  EXPECT_EQ(S(fixed.EffectiveText()), "Hello {name}");
  EXPECT_EQ(S(FormatArguments<1>(fixed, "Ann").Expand()), "Hello Ann");
  // A text without an override is its own effective text.
  FormatString plain("Goodbye {name}");
  // Equal addresses show that the key text itself is returned, not a copy.
  EXPECT_EQ(plain.EffectiveText().begin(), plain.KeyText().begin());
  EXPECT_EQ(plain.EffectiveText().Length(), plain.KeyText().Length());
}

TEST(FormatOverrides, FixedAndNullFormatStrings) {
  const char* text = "Requirement failure at {f}";
  FormatString fixed = FixedFormatString(text);
  // Compares addresses: the format string refers to the caller's characters, which must therefore
  // outlive it.
  EXPECT_EQ(fixed.KeyText().begin(), text);
  EXPECT_EQ(fixed.EffectiveText().begin(), text);
  EXPECT_EQ(fixed.KeyText().Length(), 26u);
  EXPECT_EQ(fixed.EffectiveText().Length(), 26u);
  for (const FormatString& empty : {FixedFormatString(nullptr), FormatString(nullptr)}) {
    EXPECT_TRUE(empty.KeyText().IsEmpty());
    EXPECT_TRUE(empty.EffectiveText().IsEmpty());
    EXPECT_EQ(S(ExpandFormatString(empty, {})), "");
  }
}

TEST(FormatOverrides, TableLookup) {
  // Sorted by key, then by replacement; "a" sorts before its extension "ab".
  static constexpr FormatOverridePair pairs[] = {
      {"a", "1"}, {"ab", "2"}, {"b", "3"}, {"b", "4"},
  };
  FormatOverrideTable table(pairs);
  EXPECT_TRUE(table.Contains("a"));
  EXPECT_TRUE(table.Contains("ab"));
  EXPECT_FALSE(table.Contains("abc"));
  EXPECT_FALSE(table.Contains(""));
  EXPECT_EQ(S(table.Get("ab")), "2");
  EXPECT_EQ(S(table.Get("b")), "3");  // the smallest replacement of a key
  EXPECT_THROW(table.Get("c"), FormatOverrideNotFound);
  // Both key and replacement count in the order: "3" < "35" < "4", so the bound is {"b", "4"} at
  // index 3.
  EXPECT_EQ(table.LowerBound({"b", "35"}), pairs + 3);
  // Last() is the position after the final pair, returned when every pair sorts lower.
  EXPECT_EQ(table.LowerBound({"c", ""}), table.Last());
  try {
    table.Get("zz");
  } catch (const DebuggableException& e) {
    EXPECT_STREQ(e.what(), "class FormatOverrideNotFound");
  }
}

TEST(FormatOverrides, ContextConsultsTheNewestTableFirst) {
  static constexpr FormatOverridePair older[] = {{"k", "older"}, {"only-older", "o"}};
  static constexpr FormatOverridePair newer[] = {{"k", "newer"}};
  FormatOverrideTable olderTable(older), newerTable(newer);
  FormatOverrideEntry olderEntry(olderTable), newerEntry(newerTable);
  FormatOverrideContext context;
  context.AddTable(olderEntry);
  context.AddTable(newerEntry);
  EXPECT_EQ(S(context.Override("k")), "newer");
  EXPECT_EQ(S(context.Override("only-older")), "o");
  EXPECT_EQ(S(context.Override("none")), "none");
  // The second argument replaces the key as the result when no table has it.
  EXPECT_EQ(S(context.Override("none", "fallback")), "fallback");
  EXPECT_TRUE(context.HasOverride("k"));
  EXPECT_FALSE(context.HasOverride("none"));

  // Adding an entry again moves it to the front instead of linking it twice.
  context.AddTable(olderEntry);
  EXPECT_EQ(S(context.Override("k")), "older");
  EXPECT_EQ(olderEntry.Next(), &newerEntry);
  EXPECT_EQ(newerEntry.Next(), nullptr);

  // Removing an entry that is not registered here changes nothing.
  FormatOverrideEntry stranger(newerTable);
  context.RemoveTable(stranger);
  EXPECT_TRUE(context.HasOverride("only-older"));

  context.RemoveTable(olderEntry);
  EXPECT_EQ(S(context.Override("k")), "newer");
  EXPECT_EQ(olderEntry.OwningList(), nullptr);
  context.RemoveTable(newerEntry);
  EXPECT_FALSE(context.HasOverride("k"));

  EXPECT_FALSE(context.IsThreadSafe());
  context.AddTable(newerEntry);
  std::unique_ptr<FormatOverrideContext> clone = context.Clone();
  EXPECT_FALSE(clone->HasOverride("k"));  // the tables are not copied
  context.RemoveTable(newerEntry);
}

TEST(FormatOverrides, CursorsStayValidWhileEntriesComeAndGo) {
  static constexpr FormatOverridePair pairs[] = {{"k", "v"}};
  FormatOverrideTable table(pairs);
  FormatOverrideEntry a(table), b(table), c(table), d(table);
  FormatOverrideList list;
  list.PushFront(b);
  list.PushFront(a);  // a, b

  // A new cursor stands before the first entry, so the first Advance() returns the head.
  FormatOverrideList::Cursor cursor(list);
  EXPECT_EQ(cursor.Advance(), &a);
  list.PushFront(c);  // c, a, b: c is behind the walk
  // Previous() follows the list as it is now: it gives c although the walk never visited it.
  EXPECT_EQ(cursor.Previous(), &c);
  list.Remove(a);     // the current entry goes: the walk goes on with b
  EXPECT_EQ(cursor.Current(), nullptr);
  EXPECT_EQ(cursor.Previous(), &c);
  EXPECT_EQ(cursor.Advance(), &b);
  list.Remove(c);     // the previous entry goes
  // With c gone, b is the head and nothing precedes it.
  EXPECT_EQ(cursor.Previous(), nullptr);
  EXPECT_EQ(cursor.Advance(), nullptr);
  list.PushFront(d);  // a walk past its end keeps its place
  EXPECT_EQ(cursor.Previous(), &b);

  FormatOverrideList::Cursor second(list);  // d, b
  list.Remove(d);     // the entry it would visit next goes
  EXPECT_EQ(second.Advance(), &b);
  EXPECT_EQ(list.Head(), &b);
  EXPECT_EQ(list.Tail(), &b);
  list.Remove(b);
  EXPECT_EQ(list.Head(), nullptr);
  EXPECT_EQ(list.Tail(), nullptr);
}
