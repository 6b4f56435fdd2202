#include "base/json/json_parser.h"

#include <cstring>

#include "base/errors/data_overflow.h"
#include "base/errors/utf_conversions.h"
#include "base/numerals/floating_point_numeral.h"
#include "base/numerals/numeral_parsing.h"
#include "base/strings/ascii.h"
#include "base/strings/copied_ustring.h"

namespace {

using Range = UTextRange<UTF8>;

constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";
constexpr char kNull[] = "null";
constexpr char kUnicodeIntro[] = "\\u";

bool IsWhitespace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

void JSONParser::Fail() { throw InvalidJSON(); }

UTextReceiver<UTF8>& JSONParser::SetReceiver(JSONReceiver* receiver) noexcept {
  receiver_ = receiver;
  return *this;
}

void JSONParser::Begin(std::uint32_t) {
  pending_.clear();
  Push(State::ParseValue);
  byteOrderMarkCount_ = 0;
  state_ = State::CheckByteOrderMark;
  depth_ = 0;
  receiver_->BeginDocument();
}

void JSONParser::Receive(const char* begin, const char* end) {
  const char* p = begin;
  while (p < end) p = Step(p, end);
}

void JSONParser::End() {
  if (state_ == State::CheckByteOrderMark) {
    // Fewer than three bytes came in all: they are parsed without the test.
    state_ = State::SkipWhitespace;
    char gathered[3];
    std::memcpy(gathered, byteOrderMark_, byteOrderMarkCount_);
    Receive(gathered, gathered + byteOrderMarkCount_);
  }
  if (pending_.empty()) {
    switch (state_) {
      case State::NumberDigits:
      case State::NumberAfterInteger:
      case State::NumberAfterFraction:
        EmitNumber();
        state_ = State::SkipWhitespace;
        receiver_->EndDocument();
        return;
      case State::SkipWhitespace:
        receiver_->EndDocument();
        return;
      default:
        break;
    }
  }
  Fail();
}

const char* JSONParser::CheckByteOrderMark(const char* p, const char* end) {
  while (byteOrderMarkCount_ < 3 && p != end) byteOrderMark_[byteOrderMarkCount_++] = *p++;
  if (byteOrderMarkCount_ == 3) {
    state_ = State::SkipWhitespace;
    if (std::memcmp(byteOrderMark_, "\xEF\xBB\xBF", 3) != 0) {
      // Not a mark: the three bytes are parsed before the rest of the piece.
      char gathered[3];
      std::memcpy(gathered, byteOrderMark_, 3);
      Receive(gathered, gathered + 3);
    }
  }
  return p;
}

void JSONParser::OpenContainer() {
  if (depth_ == kMaxDepth) Fail();
  ++depth_;
}

void JSONParser::CloseContainer() { --depth_; }

void JSONParser::BeginMember() {
  Push(State::AfterObjectMember);
  Push(State::ParseValue);
  Push(State::ExpectColon);
  Push(State::ExpectNameQuote);
  receiver_->BeginName();
  nameFlag_ = true;
  state_ = State::SkipWhitespace;
}

const char* JSONParser::Step(const char* p, const char* end) {
  char c = *p;
  switch (state_) {
    case State::CheckByteOrderMark:
      return CheckByteOrderMark(p, end);

    case State::SkipWhitespace:
      while (IsWhitespace(c)) {
        if (++p == end) return p;
        c = *p;
      }
      if (pending_.empty()) Fail();
      state_ = pending_.back();
      pending_.pop_back();
      return p;

    case State::ParseValue:
      switch (c) {
        case '"':
          receiver_->BeginString();
          nameFlag_ = false;
          state_ = State::StringBody;
          return p + 1;
        case '[':
          OpenContainer();
          receiver_->BeginArray();
          Push(State::AfterArrayOpen);
          state_ = State::SkipWhitespace;
          return p + 1;
        case '{':
          OpenContainer();
          receiver_->BeginObject();
          Push(State::AfterObjectOpen);
          state_ = State::SkipWhitespace;
          return p + 1;
        case 't':
          literal_ = kTrue;
          state_ = State::LiteralTrue;
          return p;
        case 'f':
          literal_ = kFalse;
          state_ = State::LiteralFalse;
          return p;
        case 'n':
          literal_ = kNull;
          state_ = State::LiteralNull;
          return p;
        default:
          if (c == '-' || IsDigit(c)) {
            numberLength_ = 0;
            state_ = State::NumberSign;
            return p;
          }
          Fail();
      }

    case State::AfterArrayOpen:
      if (c == ']') {
        CloseContainer();
        receiver_->EndArray();
        state_ = State::SkipWhitespace;
        return p + 1;
      }
      Push(State::AfterArrayElement);
      state_ = State::ParseValue;
      return p;

    case State::AfterArrayElement:
      if (c == ',') {
        Push(State::AfterArrayElement);
        Push(State::ParseValue);
        state_ = State::SkipWhitespace;
        return p + 1;
      }
      if (c == ']') {
        CloseContainer();
        receiver_->EndArray();
        state_ = State::SkipWhitespace;
        return p + 1;
      }
      Fail();

    case State::AfterObjectOpen:
      if (c == '}') {
        CloseContainer();
        receiver_->EndObject();
        state_ = State::SkipWhitespace;
        return p + 1;
      }
      BeginMember();
      return p;

    case State::AfterObjectMember:
      if (c == ',') {
        BeginMember();
        return p + 1;
      }
      if (c == '}') {
        CloseContainer();
        receiver_->EndObject();
        state_ = State::SkipWhitespace;
        return p + 1;
      }
      Fail();

    case State::ExpectNameQuote:
      if (c != '"') Fail();
      state_ = State::StringBody;
      return p + 1;

    case State::ExpectColon:
      if (c != ':') Fail();
      state_ = State::SkipWhitespace;
      return p + 1;

    case State::StringBody:
      return StringBody(p, end);

    case State::StringEscape: {
      char resolved;
      switch (c) {
        case '"': resolved = '"'; break;
        case '\\': resolved = '\\'; break;
        case '/': resolved = '/'; break;
        case 'b': resolved = '\b'; break;
        case 'f': resolved = '\f'; break;
        case 'n': resolved = '\n'; break;
        case 'r': resolved = '\r'; break;
        case 't': resolved = '\t'; break;
        case 'u':
          units_[0] = 0;
          unitIndex_ = 0;
          digitCount_ = 0;
          state_ = State::UnicodeEscape;
          return p + 1;
        default:
          Fail();
      }
      receiver_->Text(Range(&resolved, &resolved + 1));
      state_ = State::StringBody;
      return p + 1;
    }

    case State::UnicodeEscape:
      return UnicodeEscape(p);

    case State::LowSurrogateIntro:
      if (c != *surrogateIntro_) Fail();
      if (*++surrogateIntro_ == '\0') state_ = State::UnicodeEscape;
      return p + 1;

    case State::LiteralTrue:
    case State::LiteralFalse:
    case State::LiteralNull:
      return Literal(p, end);

    case State::NumberSign:
      state_ = State::NumberFirstDigit;
      if (c == '-') {
        AppendToNumber(c);
        return p + 1;
      }
      return p;

    case State::NumberFirstDigit:
      if (c == '0') {
        AppendToNumber(c);
        state_ = State::NumberAfterInteger;
        return p + 1;
      }
      if (!IsDigit(c)) Fail();
      numberPhase_ = 0;
      state_ = State::NumberDigit;
      return p;

    case State::NumberDigit:
      if (!IsDigit(c)) Fail();
      AppendToNumber(c);
      state_ = State::NumberDigits;
      return p + 1;

    case State::NumberDigits:
      return NumberDigits(p, end);

    case State::NumberAfterInteger:
      if (c == '.') {
        AppendToNumber(c);
        numberPhase_ = 1;
        state_ = State::NumberDigit;
        return p + 1;
      }
      if (c == 'e' || c == 'E') {
        AppendToNumber(c);
        state_ = State::NumberExponentSign;
        return p + 1;
      }
      EmitNumber();
      state_ = State::SkipWhitespace;
      return p;

    case State::NumberAfterFraction:
      if (c == 'e' || c == 'E') {
        AppendToNumber(c);
        state_ = State::NumberExponentSign;
        return p + 1;
      }
      EmitNumber();
      state_ = State::SkipWhitespace;
      return p;

    case State::NumberExponentSign:
      numberPhase_ = 2;
      state_ = State::NumberDigit;
      if (c == '+' || c == '-') {
        AppendToNumber(c);
        return p + 1;
      }
      if (!IsDigit(c)) Fail();
      return p;
  }
  Fail();
}

const char* JSONParser::StringBody(const char* p, const char* end) {
  const char* run = p;
  while (p != end && *p != '"' && *p != '\\') ++p;
  if (p != run) receiver_->Text(Range(run, p));
  if (p == end) return p;
  if (*p == '"') {
    if (nameFlag_) {
      receiver_->EndName();
    } else {
      receiver_->EndString();
    }
    state_ = State::SkipWhitespace;
  } else {
    state_ = State::StringEscape;
  }
  return p + 1;
}

const char* JSONParser::UnicodeEscape(const char* p) {
  char c = *p;
  if (!Ascii::HexDigits().Contains(c)) Fail();
  char16_t& unit = units_[unitIndex_];
  unit = static_cast<char16_t>(unit * 16 + Ascii::HexDigitValue(c));
  if (++digitCount_ < 4) return p + 1;
  if (unitIndex_ == 0) {
    if (IsHighSurrogate(unit)) {
      unitIndex_ = 1;
      digitCount_ = 0;
      units_[1] = 0;
      surrogateIntro_ = kUnicodeIntro;
      state_ = State::LowSurrogateIntro;
      return p + 1;
    }
    if (IsLowSurrogate(unit)) Fail();
    CopiedUString<UTF8> text = TranscodeU16ToU8(UTextRange<UTF16>(units_, units_ + 1));
    receiver_->Text(text);
  } else {
    if (!IsLowSurrogate(unit)) Fail();
    CopiedUString<UTF8> text = TranscodeU16ToU8(UTextRange<UTF16>(units_, units_ + 2));
    receiver_->Text(text);
  }
  state_ = State::StringBody;
  return p + 1;
}

const char* JSONParser::Literal(const char* p, const char* end) {
  while (p != end) {
    if (*p != *literal_) Fail();
    ++p;
    if (*++literal_ == '\0') {
      State literal = state_;
      state_ = State::SkipWhitespace;
      if (literal == State::LiteralTrue) {
        receiver_->Bool(true);
      } else if (literal == State::LiteralFalse) {
        receiver_->Bool(false);
      } else {
        receiver_->Null();
      }
      return p;
    }
  }
  return p;
}

const char* JSONParser::NumberDigits(const char* p, const char* end) {
  while (p != end && IsDigit(*p)) AppendToNumber(*p++);
  if (p == end) return p;
  if (numberPhase_ == 0) {
    state_ = State::NumberAfterInteger;
  } else if (numberPhase_ == 1) {
    state_ = State::NumberAfterFraction;
  } else {
    EmitNumber();
    state_ = State::SkipWhitespace;
  }
  return p;
}

void JSONParser::AppendToNumber(char c) {
  if (numberLength_ == kMaxNumberLength) throw DataOverflow();
  number_[numberLength_++] = c;
}

void JSONParser::EmitNumber() {
  Range text(number_, number_ + numberLength_);
  if (text.Contains('.') || text.Contains('e') || text.Contains('E')) {
    receiver_->Float(ParseFloatingPointNumeral(text));
    return;
  }
  std::int64_t signedValue = 0;
  if (ParseNumeral64(text, signedValue) == kNumeralParsed) {
    receiver_->Integer(signedValue);
    return;
  }
  std::uint64_t unsignedValue = 0;
  if (ParseUnsignedNumeral64(text, unsignedValue) == kNumeralParsed) {
    receiver_->UnsignedInteger(unsignedValue);
    return;
  }
  Fail();
}
