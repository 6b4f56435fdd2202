// The lexer and its lexemes: the tokens and spans that a small test lexer
// reports, independent of how the text is cut into chunks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/languages/character_lexeme.h"
#include "base/languages/floating_point_numeral_lexeme.h"
#include "base/languages/ignored_text_lexeme.h"
#include "base/languages/lexer.h"
#include "base/languages/reserved_word_lexeme.h"
#include "base/languages/word_lexeme.h"
#include "base/log/requirement_failure.h"
#include "base/pipeline/ascii_case_filters.h"
#include "base/strings/ascii.h"
#include "tests/base/pipeline/pipeline_test_support.h"

namespace {

// Writes a half-open range: Span(2, 5) gives "[2,5)", three bytes long, so the end of one token
// equals the start of a token that follows directly.
std::string Span(std::uint64_t start, std::uint64_t end) {
  return "[" + std::to_string(start) + "," + std::to_string(end) + ")";
}

// %g drops trailing zeros, so 3.0 becomes "3" and 0.5 stays "0.5"; the expected tokens rely on
// this short form.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Writes every token as one line of text.
class TokenRecorder : public FloatingPointNumeralLexemeAcceptor,
                      public CharacterLexemeAcceptor,
                      public WordLexemeAcceptor,
                      public EndLexemeAcceptor {
 public:
  // The leading :: is needed because the member hides the free function of the same name. A
  // numeral is recorded without a span, since the acceptor receives only its value.
  void Number(double value) override { tokens.push_back("number " + ::Number(value)); }
  void Character(std::uint64_t start, std::uint64_t end, std::uint8_t byte) override {
    // The byte is stored unchanged, so even 0xff can be compared with an expected string.
    tokens.push_back("char " + Span(start, end) + " " + std::string(1, static_cast<char>(byte)));
  }
  // The bytes are copied into the token, so it stays valid when the lexer goes on and the word
  // buffer is used again.
  void Word(std::uint64_t start, std::uint64_t end, const std::uint8_t* begin,
            const std::uint8_t* stop) override {
    tokens.push_back("word " + Span(start, end) + " " +
                     std::string(reinterpret_cast<const char*>(begin), stop - begin));
  }
  // A word too long for the buffer arrives without its text, so only its span can be checked.
  void LongWord(std::uint64_t start, std::uint64_t end) override {
    tokens.push_back("long " + Span(start, end));
  }
  void Begin() override { tokens.push_back("begin"); }
  void End(std::uint64_t offset) override { tokens.push_back("end " + std::to_string(offset)); }

  std::vector<std::string> tokens;
};

// White space is skipped, letters make words (a buffer of 5 bytes: words of
// up to 4 letters), digits and "." numerals, anything else characters.
class TestLexer : public Lexer {
 public:
  // One recorder receives the tokens of three lexemes as well as the begin and end calls, so
  // everything lands in one list in input order. blanks_ gets no recorder, which is why white
  // space leaves no token.
  TestLexer(TokenRecorder& recorder, DataFilter* filter)
      : Lexer(recorder),
        word_(Ascii::Letters(), buffer_, buffer_ + sizeof buffer_, recorder, filter),
        numeral_(recorder),
        blanks_(Ascii::Whitespace()),
        character_(recorder) {}

 protected:
  // Picks the lexeme from the first byte only; the lexeme then decides how far it reaches. The
  // tested sets do not overlap, and "." must be listed with the digits so that ".5" starts a
  // numeral. The returned references are to members, so the same four lexemes serve the whole
  // text.
  Lexeme& ChooseLexeme(std::uint8_t byte) override {
    if (Ascii::Whitespace().Contains(byte)) return blanks_;
    if (Ascii::Letters().Contains(byte)) return word_;
    if (Ascii::Digits().Contains(byte) || byte == '.') return numeral_;
    return character_;
  }

 private:
  std::uint8_t buffer_[5];
  WordLexeme word_;
  FloatingPointNumeralLexeme numeral_;
  IgnoredTextLexeme blanks_;
  CharacterLexeme character_;
};

// Lexes the text cut at the given offsets (ascending).
std::vector<std::string> Lex(const std::string& text, const std::vector<std::size_t>& cuts,
                             DataFilter* filter) {
  // A new recorder and lexer for each call, so no state can pass from one way of cutting the text
  // to the next.
  TokenRecorder recorder;
  TestLexer lexer(recorder, filter);
  lexer.Begin();
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    // A cut equal to the previous one gives an empty chunk. Offsets must not exceed the text's
    // length, as nothing here checks them.
    lexer.Receive(BytesOf(text) + from, BytesOf(text) + cut);
    from = cut;
  }
  // Sends what follows the last cut: the whole text if there are no cuts, an empty chunk if the
  // last cut is at the end.
  lexer.Receive(BytesOf(text) + from, EndOf(text));
  // A word or numeral at the end of a chunk might continue in the next one, so the last token can
  // be completed only once the end is known.
  lexer.End();
  return recorder.tokens;
}

struct LexCase {
  const char* text;
  std::vector<std::string> tokens;  // between "begin" and "end <length>"
};

// The tokens of each text, in one chunk, one byte at a time, and cut into two
// at every position.
void CheckTable(const std::vector<LexCase>& cases, DataFilter* filter) {
  for (const LexCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    std::vector<std::string> expected = {"begin"};
    expected.insert(expected.end(), c.tokens.begin(), c.tokens.end());
    expected.push_back("end " + std::to_string(text.size()));

    EXPECT_EQ(Lex(text, {}, filter), expected);
    std::vector<std::size_t> everyByte;
    // Starts at 1 because the last chunk is sent by Lex itself: "DaYs" gets the cuts 1, 2, 3 and
    // so four chunks of one byte. Empty and one-byte texts get no cuts.
    for (std::size_t i = 1; i < text.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(Lex(text, everyByte, filter), expected) << "one byte at a time";
    // Both ends are included, so the first or last chunk can be empty, and giving the offset twice
    // puts an empty chunk between the halves. "DaYs" at 2 arrives as "Da", "", "Ys" and must still
    // be the one word [0,4).
    for (std::size_t i = 0; i <= text.size(); ++i) {
      EXPECT_EQ(Lex(text, {i, i}, filter), expected) << "cut at " << i;
    }
  }
}

// Spans count bytes of the original text, while words are compared in lower case. A lone "." is
// the numeral 0, and "1.2.3" splits into 1.2 and .3 because the second "." starts a new numeral.
// Byte 0xff belongs to none of the sets and so falls through to the character lexeme.
TEST(Lexer, TokensAndSpansWithTheLoweringFilter) {
  CheckTable(
      {
          {"", {}},
          {" \t\r\n", {}},
          {"2days", {"number 2", "word [1,5) days"}},  // a numeral ends at a letter
          {"1 day, 2:03:04",
           {"number 1", "word [2,5) day", "char [5,6) ,", "number 2", "char [8,9) :",
            "number 3", "char [11,12) :", "number 4"}},
          {"1.5 .5 3. . 12.25", {"number 1.5", "number 0.5", "number 3", "number 0",
                                 "number 12.25"}},
          {"1.2.3", {"number 1.2", "number 0.3"}},  // a second "." ends the numeral
          {"DaYs", {"word [0,4) days"}},
          {"abcd", {"word [0,4) abcd"}},  // one letter shorter than the buffer
          {"abcde", {"long [0,5)"}},      // as long as the buffer
          {"Hours,x", {"long [0,5)", "char [5,6) ,", "word [6,7) x"}},
          {"a-\xff", {"word [0,1) a", "char [1,2) -", "char [2,3) \xff"}},
          {"--", {"char [0,1) -", "char [1,2) -"}},
      },
      &Ascii::CaseLoweringFilter::Instance());
}

// Without a filter a word that ends inside its chunk is handed over in place;
// the long-word limit is the same either way.
TEST(Lexer, WordsWithoutAFilter) {
  // With no filter "DaYs" keeps its capitals. In "abcdefghij ab" the letters past the full buffer
  // still belong to the same long word, [0,10), and the short word after it shows that the buffer
  // starts afresh.
  CheckTable(
      {
          {"DaYs x", {"word [0,4) DaYs", "word [5,6) x"}},
          {"abcde", {"long [0,5)"}},
          {"abcdefghij ab", {"long [0,10)", "word [11,13) ab"}},
      },
      nullptr);
}

TEST(Lexer, CanBeReusedAfterEnd) {
  TokenRecorder recorder;
  TestLexer lexer(recorder, nullptr);
  // The second round must give the same offsets as the first, so Begin has to set the position
  // back to 0.
  for (int round = 0; round != 2; ++round) {
    lexer.Begin();
    std::string text = "ab 7";
    lexer.Receive(BytesOf(text), EndOf(text));
    // The offset counts all bytes received, even though the numeral "7" is still open until End.
    EXPECT_EQ(lexer.Offset(), 4u);
    lexer.End();
  }
  std::vector<std::string> once = {"begin", "word [0,2) ab", "number 7", "end 4"};
  std::vector<std::string> twice = once;
  // The source is a separate vector because a vector must not be given a range of its own elements
  // to insert.
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(recorder.tokens, twice);
}

// A lexeme that does not take the byte it was chosen for would stall the
// lexer; that is a requirement failure, not an endless loop.
TEST(Lexer, ALexemeThatConsumesNothingIsARequirementFailure) {
  // Leaves the cursor where it was. The cursor is passed by reference, so its position is how a
  // lexeme shows what it took.
  class Stubborn : public Lexeme {
   public:
    void Receive(std::uint64_t, std::uint64_t, ConstByteCursor&) override {}
    void End(std::uint64_t, std::uint64_t) override {}
  };
  class StubbornLexer : public Lexer {
   public:
    using Lexer::Lexer;

   protected:
    Lexeme& ChooseLexeme(std::uint8_t) override { return lexeme_; }

   private:
    Stubborn lexeme_;
  };
  TokenRecorder recorder;
  StubbornLexer lexer(recorder);
  lexer.Begin();
  std::string text = "ab";
  // The failure must come from Receive itself, on the first byte, without waiting for End.
  EXPECT_THROW(lexer.Receive(BytesOf(text), EndOf(text)), RequirementFailure);
}

// The recorder prints these as integers, so the order matters to the expected tokens: kBlue is 1
// and kTeal is 4.
enum class Colour { kNone, kBlue, kGreen, kRed, kTeal };

// Entries must stay in ascending order and in lower case, because words are lowered before the
// lookup. The null entry ends the table and is not counted. Two words may share a value, as "gr"
// and "green" do.
const ReservedWordEntry<Colour> kColours[] = {
    {"blue", Colour::kBlue}, {"gr", Colour::kGreen}, {"green", Colour::kGreen},
    {"red", Colour::kRed},   {"teal", Colour::kTeal}, {nullptr, Colour::kNone},
};

class ColourRecorder : public ReservedWordAcceptor<Colour>, public EndLexemeAcceptor {
 public:
  void ReservedWord(std::uint64_t start, std::uint64_t end, Colour value) override {
    tokens.push_back("reserved " + Span(start, end) + " " +
                     std::to_string(static_cast<int>(value)));
  }
  void UnknownWord(std::uint64_t start, std::uint64_t end, const std::uint8_t* begin,
                   const std::uint8_t* stop) override {
    tokens.push_back("unknown " + Span(start, end) + " " +
                     std::string(reinterpret_cast<const char*>(begin), stop - begin));
  }
  void LongWord(std::uint64_t start, std::uint64_t end) override {
    tokens.push_back("long " + Span(start, end));
  }
  // The end is not recorded, so the expected list holds words only.
  void End(std::uint64_t) override {}

  std::vector<std::string> tokens;
};

class ColourLexer : public Lexer {
 public:
  // Six bytes of buffer allow words of up to five letters, just enough for "green", the longest
  // entry. The table is passed as a range that stops before the null entry.
  explicit ColourLexer(ColourRecorder& recorder)
      : Lexer(recorder),
        words_(Ascii::Letters(), buffer_, buffer_ + sizeof buffer_,
               &Ascii::CaseLoweringFilter::Instance(), recorder,
               {kColours, kColours + CountReservedWords(kColours)}),
        blanks_(Ascii::Whitespace()) {}

 protected:
  Lexeme& ChooseLexeme(std::uint8_t byte) override {
    // The cast gives both branches a common type, which the conditional operator needs here. Any
    // byte that is not a letter goes to blanks_, so the texts must hold only letters and white
    // space.
    return Ascii::Letters().Contains(byte) ? static_cast<Lexeme&>(words_) : blanks_;
  }

 private:
  std::uint8_t buffer_[6];
  ReservedWordLexeme<Colour> words_;
  IgnoredTextLexeme blanks_;
};

TEST(ReservedWordLexeme, LooksWordsUpInTheSortedTable) {
  EXPECT_EQ(CountReservedWords(kColours), 5u);
  ColourRecorder recorder;
  ColourLexer lexer(recorder);
  std::string text = "Blue gr GREEN red teal  g gree reds a zz purple";
  lexer.Begin();
  lexer.Receive(BytesOf(text), EndOf(text));
  lexer.End();
  // The unknown words probe the edges of the lookup: "gree" lies between "gr" and "green", "reds"
  // extends "red", "a" sorts before the first entry and "zz" after the last. "purple" has six
  // letters, so it is long and is reported without a lookup. The double space after "teal" moves
  // "g" to offset 24.
  std::vector<std::string> expected = {
      "reserved [0,4) 1",    "reserved [5,7) 2",   "reserved [8,13) 2", "reserved [14,17) 3",
      "reserved [18,22) 4",  "unknown [24,25) g",  "unknown [26,30) gree",
      "unknown [31,35) reds", "unknown [36,37) a", "unknown [38,40) zz", "long [41,47)",
  };
  EXPECT_EQ(recorder.tokens, expected);
}

}  // namespace
