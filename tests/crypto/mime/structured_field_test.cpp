/*
 * Checks how StructuredFieldMaker cuts a header field value into delimiters, atoms, quoted
 * strings, domain literals and comments. TokensOf sends a value through the chunking harness into
 * a fresh maker, whose receiver logs each token with its kind, so a token split between two pieces
 * must still come out as one. Bad control bytes are expected to end in an exception, whose text
 * the harness hands back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/strings/byte_set.h"
#include "base/pipeline/structured_field_receiver.h"
#include "crypto/mime/structured_field_maker.h"
#include "tests/crypto/mime/mime_events.h"

namespace {

using mime_test::Events;

// Records the tokens: "Begin", "Delimiter ;", each token's content as
// "<kind>Begin", "<kind> text", "<kind>End", then "End". "/" and "=" are
// extra delimiters, as for a Content-Type.
class RecordingTokens : public StructuredFieldReceiver {
 public:
  explicit RecordingTokens(mime_test::EventLog& log)
      : log_(log),
        atom_(log, "Atom"),
        quoted_(log, "Quoted"),
        domain_(log, "Domain"),
        comment_(log, "Comment") {
    // A pointer is passed, so the set must outlive its users; kExtra is static for that reason.
    // With it, "text/plain" gives an atom, a delimiter and another atom instead of one atom.
    SetExtraDelimiters(&kExtra);
  }
  void Begin() override { log_.Add("Begin"); }
  void Delimiter(char delimiter) override { log_.Add(std::string("Delimiter ") + delimiter); }
  DataReceiver& Atom() override { return atom_; }
  DataReceiver& QuotedString() override { return quoted_; }
  DataReceiver& DomainLiteral() override { return domain_; }
  DataReceiver& Comment() override { return comment_; }
  void End() override { log_.Add("End"); }

 private:
  static constexpr ByteSet kExtra{"/="};
  mime_test::EventLog& log_;
  mime_test::RecordingData atom_, quoted_, domain_, comment_;
};

class TokenSubject : public mime_test::Subject {
 public:
  TokenSubject() : tokens_(log) { maker_.SetReceiver(&tokens_); }
  // The bytes reach the maker directly, without a LineMaker in front, so a line feed in the value
  // arrives as a plain control byte.
  DataReceiver& Input() override { return maker_; }

 private:
  RecordingTokens tokens_;
  StructuredFieldMaker maker_;
};

// Without a failure pointer the harness reports an exception as a test failure, so callers that
// expect one must pass it.
Events TokensOf(const std::string& value, std::string* failure = nullptr) {
  return mime_test::EventsInEveryChunking([] { return std::make_unique<TokenSubject>(); }, value,
                                          failure);
}

TEST(StructuredFieldMaker, Tokens) {
  // Quoting backslashes are dropped and the byte after them is kept. In the comment row, "(inner)"
  // nests and keeps its parentheses, the quoted ")" does not close anything, and the last ")" ends
  // the comment, so "x" becomes an atom.
  struct Row {
    const char* what;
    std::string value;
    Events events;
  } rows[] = {
      {"atoms split by extra delimiters and specials; blanks skipped",
       " text/plain ;\tx=y",
       {"Begin", "AtomBegin", "Atom text", "AtomEnd", "Delimiter /", "AtomBegin", "Atom plain",
        "AtomEnd", "Delimiter ;", "AtomBegin", "Atom x", "AtomEnd", "Delimiter =", "AtomBegin",
        "Atom y", "AtomEnd", "End"}},
      {"every special is a delimiter",
       "),.:;<>@\\]",
       {"Begin", "Delimiter )", "Delimiter ,", "Delimiter .", "Delimiter :", "Delimiter ;",
        "Delimiter <", "Delimiter >", "Delimiter @", "Delimiter \\", "Delimiter ]", "End"}},
      {"a quoted string keeps blanks; a backslash quotes the next byte",
       "\"a b\\\"c\\\\\"d",
       {"Begin", "QuotedBegin", "Quoted a b\"c\\", "QuotedEnd", "AtomBegin", "Atom d", "AtomEnd",
        "End"}},
      {"a comment holding a nested comment keeps the inner parentheses",
       "(outer (inner) \\) end)x",
       {"Begin", "CommentBegin", "Comment outer (inner) ) end", "CommentEnd", "AtomBegin", "Atom x",
        "AtomEnd", "End"}},
      {"a domain literal",
       "[1.2.3.4]",
       {"Begin", "DomainBegin", "Domain 1.2.3.4", "DomainEnd", "End"}},
      {"an unterminated quoted string still ends",
       "\"open",
       {"Begin", "QuotedBegin", "Quoted open", "QuotedEnd", "End"}},
      {"bytes 0x7F and above are atom bytes",
       "\x7f\xc3\xa9",
       {"Begin", "AtomBegin", "Atom \x7f\xc3\xa9", "AtomEnd", "End"}},
      {"empty value", "", {"Begin", "End"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(TokensOf(row.value), row.events) << row.what;
  }
}

TEST(StructuredFieldMaker, ControlBytesAreInvalid) {
  // The explicit length 4 keeps the zero byte, which would otherwise end the string after "a b".
  for (std::string value : {std::string("a\x01"), std::string("x\ny"), std::string("a b\0", 4)}) {
    std::string failure;
    // The returned events are not compared here, but the harness still requires the same events
    // and exception text for every way of cutting the value.
    TokensOf(value, &failure);
    EXPECT_EQ(failure, "class InvalidMIMEData") << testing::PrintToString(value);
  }
  // Inside a quoted string a control byte is content.
  EXPECT_EQ(TokensOf("\"\x01\""),
            (Events{"Begin", "QuotedBegin", "Quoted \x01", "QuotedEnd", "End"}));
}

}  // namespace
