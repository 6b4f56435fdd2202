// JSONParser: an incremental push parser for JSON text.
//
// It is a text receiver that takes a document in pieces of any size; a piece
// may end anywhere, inside a literal, a number, an escape or a multi-byte
// character. Each construct is reported to a JSONReceiver as soon as it is
// recognised, and string text is passed on in runs that point into the
// caller's piece, so the caller never buffers the document. Apart from its
// stack of pending states the parser holds only small items of fixed size:
// up to three bytes of a byte-order mark, up to 128 bytes of a number, a \u
// escape, the position inside a literal.
//
// The grammar is JSON's (RFC 8259), with these differences: control bytes
// may stand raw in strings, and string bytes are passed on without a UTF-8
// check (only \u escapes are converted). A leading UTF-8 byte-order mark is
// dropped. Numbers of more than 128 bytes throw DataOverflow; documents
// nested more than kMaxDepth containers deep are refused as invalid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/json/json_receiver.h"
#include "base/strings/debuggable_exception.h"
#include "base/strings/utext_receiver.h"

// The text is not valid JSON, or ended before the document was complete.
class InvalidJSON : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("InvalidJSON")
};

class JSONParser : public UTextReceiver<UTF8> {
 public:
  // The longest number text, sign, point, exponent mark and sign included.
  static constexpr std::size_t kMaxNumberLength = 128;
  // The deepest nesting of arrays and objects accepted.
  static constexpr std::size_t kMaxDepth = 512;

  enum class State : std::uint8_t {
    CheckByteOrderMark,
    SkipWhitespace,
    ParseValue,
    AfterArrayOpen,
    AfterArrayElement,
    AfterObjectOpen,
    AfterObjectMember,
    ExpectNameQuote,
    ExpectColon,
    StringBody,
    StringEscape,
    UnicodeEscape,
    LowSurrogateIntro,
    LiteralTrue,
    LiteralFalse,
    LiteralNull,
    NumberSign,
    NumberFirstDigit,
    NumberDigit,
    NumberDigits,
    NumberAfterInteger,
    NumberAfterFraction,
    NumberExponentSign,
  };

  JSONParser() noexcept = default;

  // The receiver of the events; set before Begin. Not owned.
  UTextReceiver<UTF8>& SetReceiver(JSONReceiver* receiver) noexcept;

  // Starts a new document (the hint is ignored) and reports BeginDocument.
  void Begin(std::uint32_t sizeHint) override;
  // The next piece of the document.
  void Receive(const char* begin, const char* end) override;
  // Reports a number still under way and EndDocument, or throws InvalidJSON
  // when the document is empty or incomplete.
  void End() override;

 private:
  // Handles one or more bytes from p in the current state; returns where the
  // next state continues.
  const char* Step(const char* p, const char* end);
  // After a token that ends at p: past the whitespace that follows it, in
  // the pending state when a byte is there, else skipping whitespace.
  const char* AfterToken(const char* p, const char* end);
  const char* CheckByteOrderMark(const char* p, const char* end);
  const char* StringBody(const char* p, const char* end);
  const char* UnicodeEscape(const char* p);
  const char* Literal(const char* p, const char* end);
  const char* NumberDigits(const char* p, const char* end);

  void Push(State state) { pending_.push_back(state); }
  void OpenContainer();
  void CloseContainer();
  // Reports BeginName for the member that starts at p (after '{' or ','),
  // reads as much of its name and colon as the piece holds, and leaves the
  // states of the rest pending; returns where the next state continues.
  const char* BeginMember(const char* p, const char* end);
  void AppendToNumber(char c);
  void EmitNumber();
  // Reports the number text [begin, end), a float when isFloat.
  void EmitNumber(const char* begin, const char* end, bool isFloat);
  // Reports the UTF-8 encoding of a code point from a \u escape.
  void EmitCodePoint(std::uint32_t code);
  [[noreturn]] static void Fail();

  State state_ = State::CheckByteOrderMark;
  std::vector<State> pending_;
  JSONReceiver* receiver_ = nullptr;
  bool nameFlag_ = false;
  // The \u escape: two UTF-16 units, the one being read, its digits so far.
  char16_t units_[2] = {0, 0};
  std::uint8_t unitIndex_ = 0;
  std::uint8_t digitCount_ = 0;
  // The part of "\u" still to match after a high surrogate.
  const char* surrogateIntro_ = nullptr;
  // 0 integer part, 1 fraction, 2 exponent.
  std::uint8_t numberPhase_ = 0;
  char number_[kMaxNumberLength];
  std::size_t numberLength_ = 0;
  // The number text holds '.', 'e' or 'E'.
  bool numberIsFloat_ = false;
  // The part of "true", "false" or "null" still to match.
  const char* literal_ = nullptr;
  char byteOrderMark_[3] = {0, 0, 0};
  std::uint8_t byteOrderMarkCount_ = 0;
  std::size_t depth_ = 0;
};
