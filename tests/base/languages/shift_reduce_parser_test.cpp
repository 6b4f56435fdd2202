// The shift-reduce parser framework with a small grammar of sums, and its two
// stacks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/languages/bounded_stack.h"
#include "base/languages/parser_stack.h"
#include "base/languages/shift_reduce_parser.h"
#include "base/log/requirement_failure.h"

namespace {

// Symbols: 0 numeral, 1 "+", 2 "-", 3 term, 4 END.
//   3 -> 0 + 0   Add
//   3 -> 0 - 0   Subtract
//   3 -> 0       (none)
//   4 -> 3       (none)
// The numeral alone is added after the longer alternatives that share its
// first symbol, so its reduction does not hide them.
class SumSemantics {
 public:
  // The parser calls this from Begin, which is why "reset" heads each log although no test calls
  // it. Empty() here removes the values; it is not a question.
  void Reset() {
    values.Empty();
    log.push_back("reset");
  }
  // Called by the code that feeds the parser, not by a production, because only the feeder knows
  // the numeral's value.
  void Number(int value) {
    values.Push(value);
    log.push_back("number " + std::to_string(value));
  }
  // The right operand was pushed last and so is on top. After the pop the left operand is on top
  // and is changed in place: 1, 2 becomes 3.
  void Add() {
    int right = values.Top();
    values.Pop(1);
    values.Top() += right;
    log.push_back("add");
  }
  // Operand order matters here: for 5 - 7 the top is 7, and 5 - 7 leaves -2.
  void Subtract() {
    int right = values.Top();
    values.Pop(1);
    values.Top() -= right;
    log.push_back("subtract");
  }

  // A sentence of this grammar holds at most two numerals, so three entries are enough.
  BoundedValueStack<int, 3> values;
  std::vector<std::string> log;
};

// The highest symbol. The grammar takes it as its bound: it cannot stand on a right-hand side, and
// Root returns null for it.
constexpr std::int32_t kEnd = 4;

// The productions are members, so they live exactly as long as the grammar they are added to. Each
// names its left symbol, its right-hand side and the method to call on reduction.
struct SumGrammar : ParserGrammar<SumSemantics, kEnd> {
  ThreeSymbolProduction<SumSemantics> sum{3, {0, 1, 0}, &SumSemantics::Add, kEnd};
  ThreeSymbolProduction<SumSemantics> difference{3, {0, 2, 0}, &SumSemantics::Subtract, kEnd};
  // With a null action the reduction changes only the parser's states, so the text "7" logs
  // nothing between its number and the acceptance.
  ParserProductionRecord<SumSemantics, 1> single{3, {0}, nullptr, kEnd};
  ParserProductionRecord<SumSemantics, 1> start{kEnd, {3}, nullptr, kEnd};

  SumGrammar() {
    // The order of adding is the order of the alternatives after a numeral: "+", then "-", then
    // the reduction. Another test checks exactly this list.
    Add(sum);
    Add(difference);
    Add(single);
    Add(start);
  }
};

const SumGrammar& Grammar() {
  // Built on first use and then shared by the tests; it is const, so parsers cannot affect each
  // other through it.
  static const SumGrammar grammar;
  return grammar;
}

using SumParser = ShiftReduceParser<SumSemantics, kEnd>;

// Feeds "n" as numerals (with their value), "+" and "-" as tokens, then the
// end; returns the semantics log, ending in "accepted" or "failure".
std::vector<std::string> Parse(const std::vector<std::string>& tokens) {
  // Declared before the parser, which works on it, so that it is destroyed after it.
  SumSemantics semantics;
  SumParser parser(Grammar(), semantics);
  parser.Begin();
  try {
    for (const std::string& token : tokens) {
      if (token == "+") {
        parser.ShiftToken(1);
      } else if (token == "-") {
        parser.ShiftToken(2);
      } else {
        // The three steps must keep this order. Shift first checks that a numeral is allowed here,
        // so in "1 2" it throws before the second value is logged or pushed. PushPending then
        // completes the shift, once the value is in place.
        parser.Shift(0);
        semantics.Number(std::stoi(token));
        parser.PushPending();
      }
    }
    // Tells the parser that no token follows. An incomplete text such as "1 +" fails only here.
    parser.End();
    EXPECT_TRUE(parser.IsAccepted());
    // After acceptance no parser state is left; the result remains on the value stack of the
    // semantics.
    EXPECT_TRUE(parser.States().IsEmpty());
    semantics.log.push_back("accepted " + std::to_string(semantics.values.Top()));
  } catch (const ParsingFailure&) {
    // The log keeps the actions done before the failure, so the table also checks how far the
    // parser got.
    semantics.log.push_back("failure");
  }
  return semantics.log;
}

TEST(ShiftReduceParser, ShiftReduceAcceptAndFail) {
  struct Case {
    std::vector<std::string> tokens;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {{"1", "+", "2"}, {"reset", "number 1", "number 2", "add", "accepted 3"}},
      {{"5", "-", "7"}, {"reset", "number 5", "number 7", "subtract", "accepted -2"}},
      {{"7"}, {"reset", "number 7", "accepted 7"}},
      {{}, {"reset", "failure"}},                            // an empty text fails at its end
      {{"1", "+"}, {"reset", "number 1", "failure"}},        // incomplete at the end
      {{"+", "1"}, {"reset", "failure"}},                    // no production starts with "+"
      {{"1", "+", "-"}, {"reset", "number 1", "failure"}},   // no action for "-" after "+"
      {{"1", "2"}, {"reset", "number 1", "failure"}},        // text after a complete sentence
      {{"1", "+", "2", "+"}, {"reset", "number 1", "number 2", "add", "failure"}},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const std::string& token : c.tokens) text += token + " ";
    SCOPED_TRACE(text);
    EXPECT_EQ(Parse(c.tokens), c.log);
  }
}

TEST(ShiftReduceParser, BeginResetsAfterAFailure) {
  SumSemantics semantics;
  SumParser parser(Grammar(), semantics);
  parser.Begin();
  parser.Shift(0);
  semantics.Number(1);
  parser.PushPending();
  parser.ShiftToken(1);
  // Leaves the parser in the middle of a sentence, with the value 1 still on the semantics' stack.
  EXPECT_THROW(parser.ShiftToken(1), ParsingFailure);  // "1 + +"
  parser.Begin();
  EXPECT_TRUE(parser.States().IsEmpty());
  EXPECT_FALSE(parser.IsAccepted());
  parser.Shift(0);
  semantics.Number(4);
  parser.PushPending();
  parser.ShiftToken(2);
  parser.Shift(0);
  semantics.Number(1);
  parser.PushPending();
  parser.End();
  EXPECT_TRUE(parser.IsAccepted());
  // A single value shows that Begin also removed the 1 of the failed text; otherwise there would
  // be two. The new text gives 4 - 1 = 3.
  EXPECT_EQ(semantics.values.Count(), 1u);
  EXPECT_EQ(semantics.values.Top(), 3);
}

// Alternatives sharing a first symbol sit in one list; the reduction added
// last comes after them.
TEST(ParserGrammar, SharedPrefixesAndAlternatives) {
  // The list for numeral 0 describes what may come after it, so its entries carry the second
  // symbol of each production, not the first.
  const auto* list = Grammar().Root(0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->symbol, 1);
  ASSERT_NE(list->alternative, nullptr);
  EXPECT_EQ(list->alternative->symbol, 2);
  ASSERT_NE(list->alternative->alternative, nullptr);
  EXPECT_TRUE(list->alternative->alternative->IsReduce());
  EXPECT_EQ(list->alternative->alternative->production->symbol, 3);
  // No production starts with "+". The end symbol and -1 lie outside the table, and for them Root
  // returns null instead of failing.
  EXPECT_EQ(Grammar().Root(1), nullptr);
  EXPECT_EQ(Grammar().Root(kEnd), nullptr);
  EXPECT_EQ(Grammar().Root(-1), nullptr);
}

TEST(ParserGrammar, ADuplicateRightHandSideIsARequirementFailure) {
  ParserGrammar<SumSemantics, kEnd> grammar;
  ParserProductionRecord<SumSemantics, 2> first{3, {0, 1}, nullptr, kEnd};
  ParserProductionRecord<SumSemantics, 2> again{3, {0, 1}, nullptr, kEnd};
  // Its right-hand side contains the end symbol, which Add must refuse for a different reason than
  // the duplicate.
  ParserProductionRecord<SumSemantics, 1> outside{3, {kEnd}, nullptr, kEnd};
  grammar.Add(first);
  EXPECT_THROW(grammar.Add(again), RequirementFailure);
  EXPECT_THROW(grammar.Add(outside), RequirementFailure);
}

TEST(ParserStack, GrowsIntoDoubledHeapBlocksAndKeepsOneSpare) {
  void* storage[100];
  ParserStack stack(storage, storage + 100, sizeof(void*));
  // Push returns the address of the new entry and the caller fills it in. Each value equals its
  // position, so the top must equal the count whenever the entries below are intact.
  auto push = [&stack](std::uintptr_t value) {
    *static_cast<std::uintptr_t*>(stack.Push()) = value;
  };
  auto top = [&stack] { return *static_cast<std::uintptr_t*>(stack.Top()); };

  EXPECT_EQ(stack.Top(), nullptr);
  for (std::uintptr_t i = 1; i <= 100; ++i) push(i);
  EXPECT_EQ(stack.CurrentBlockEntries(), 100u);
  // The inline block holds 100 entries, so the 101st goes to a new block of 200.
  push(101);
  EXPECT_EQ(stack.CurrentBlockEntries(), 200u);
  EXPECT_EQ(stack.Count(), 101u);

  stack.Pop(1);  // back to 100: the heap block becomes the spare
  EXPECT_EQ(stack.Count(), 100u);
  EXPECT_EQ(top(), 100u);
  EXPECT_EQ(stack.CurrentBlockEntries(), 100u);
  EXPECT_TRUE(stack.HasSpareBlock());

  push(101);  // reuses the spare
  EXPECT_FALSE(stack.HasSpareBlock());
  EXPECT_EQ(stack.CurrentBlockEntries(), 200u);

  // The first three blocks hold 700 entries, so entry 1000 lies in the block of 800, which then
  // has 300 in use.
  for (std::uintptr_t i = 102; i <= 1000; ++i) push(i);  // 100 + 200 + 400 + 800
  EXPECT_EQ(stack.CurrentBlockEntries(), 800u);
  // Pops across block boundaries keep the entries below intact.
  const std::size_t pops[] = {1, 299, 400, 1, 150, 48, 1};
  std::size_t count = 1000;
  for (std::size_t n : pops) {
    stack.Pop(n);
    count -= n;
    EXPECT_EQ(stack.Count(), count);
    EXPECT_EQ(top(), count);
  }
  EXPECT_EQ(stack.CurrentBlockEntries(), 100u);
  EXPECT_TRUE(stack.HasSpareBlock());  // one spare at most, the rest freed

  stack.Clear();  // frees the spare too
  EXPECT_FALSE(stack.HasSpareBlock());
  EXPECT_EQ(stack.Count(), 0u);
  EXPECT_EQ(stack.Top(), nullptr);
  push(7);
  EXPECT_EQ(top(), 7u);
  stack.Pop(5);  // more than it holds: cleared
  EXPECT_TRUE(stack.IsEmpty());
}

TEST(ParserStack, AnEmptyInlineBlockStillGrows) {
  // The doubling cannot start from a block of zero entries, so the first heap block needs a size
  // of its own.
  ParserStack stack(nullptr, nullptr, sizeof(void*));
  for (std::uintptr_t i = 0; i != 50; ++i) *static_cast<std::uintptr_t*>(stack.Push()) = i;
  EXPECT_EQ(*static_cast<std::uintptr_t*>(stack.Top()), 49u);
}

TEST(BoundedStack, FullEmptyAndBounds) {
  BoundedValueStack<double, 4> stack;
  for (int i = 1; i <= 4; ++i) stack.Push(i);
  // The refused push must change nothing: the count and the top are still 4 afterwards.
  EXPECT_THROW(stack.Push(5), StackFull);
  EXPECT_EQ(stack.Count(), 4u);
  EXPECT_EQ(stack.Top(), 4.0);
  // At counts from the top down, so At(0) is 4.0 and At(3) is the oldest entry, 1.0.
  EXPECT_EQ(stack.At(3), 1.0);
  EXPECT_THROW(stack.At(4), RequirementFailure);
  stack.Pop(3);
  EXPECT_EQ(stack.Top(), 1.0);
  // One entry is left, so taking two is refused. ParserStack differs: there, popping too much
  // clears the stack.
  EXPECT_THROW(stack.Pop(2), RequirementFailure);  // would move past the storage
  stack.Empty();
  EXPECT_EQ(stack.Count(), 0u);
  // Top throws on an empty stack, while ParserStack returns null.
  EXPECT_THROW(stack.Top(), RequirementFailure);
  // After Empty the full capacity can be used again.
  for (int i = 1; i <= 4; ++i) stack.Push(i);
  EXPECT_EQ(stack.Top(), 4.0);
  EXPECT_EQ(std::string(StackFull().what()), "class StackFull");
  EXPECT_EQ(std::string(ParsingFailure().what()), "class ParsingFailure");
}

}  // namespace
