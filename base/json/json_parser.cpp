#include "base/json/json_parser.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "base/errors/data_overflow.h"
#include "base/numerals/floating_point_numeral.h"
#include "base/strings/ascii.h"

namespace {

using Range = UTextRange<UTF8>;

constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";
constexpr char kNull[] = "null";
constexpr char kUnicodeIntro[] = "\\u";

bool IsWhitespace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first QUOTE or BACKSLASH in [p, end), or end. Eight bytes are tested
// at a time: a byte equal to the one sought becomes zero after the XOR, and
// (x - 0x01..) & ~x & 0x80.. marks the zero bytes (a borrow can mark a byte
// above a zero byte too, but never one below the first zero, so the lowest
// mark is exact).
const char* FindQuoteOrBackslash(const char* p, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  while (std::endian::native == std::endian::little && end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    const std::uint64_t quote = word ^ (kOnes * '"');
    const std::uint64_t backslash = word ^ (kOnes * '\\');
    const std::uint64_t marks =
        ((quote - kOnes) & ~quote & kHigh) | ((backslash - kOnes) & ~backslash & kHigh);
    if (marks != 0) return p + __builtin_ctzll(marks) / 8;
    p += 8;
  }
  while (p != end && *p != '"' && *p != '\\') ++p;
  return p;
}

// Past the whitespace at p, within the piece. A run of spaces (the
// indentation of pretty-printed documents) is passed eight bytes at a time:
// XOR with spaces leaves zero bytes for the spaces, and the lowest non-zero
// byte is the first that is not one.
const char* SkipWhitespaceIn(const char* p, const char* end) {
  constexpr std::uint64_t kSpaces = 0x2020202020202020u;
  while (p != end) {
    const char c = *p;
    if (c == ' ' && std::endian::native == std::endian::little && end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      const std::uint64_t others = word ^ kSpaces;
      p += others == 0 ? 8 : __builtin_ctzll(others) / 8;
    } else if (IsWhitespace(c)) {
      ++p;
    } else {
      break;
    }
  }
  return p;
}

// The end of the number text that starts at p ('-' or a digit), when the
// whole of it lies in the piece and follows the states' grammar:
// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, followed by a byte that
// does not continue it. Null otherwise (the piece ends inside the number,
// or the number is malformed): then the states read it byte by byte.
// `isFloat` tells whether it has a fraction or an exponent.
const char* WholeNumberEnd(const char* p, const char* end, bool& isFloat) {
  if (*p == '-' && ++p == end) return nullptr;
  if (*p == '0') {
    ++p;
  } else if (IsDigit(*p)) {
    while (++p != end && IsDigit(*p)) {
    }
  } else {
    return nullptr;
  }
  isFloat = false;
  if (p != end && *p == '.') {
    if (++p == end || !IsDigit(*p)) return nullptr;
    while (++p != end && IsDigit(*p)) {
    }
    isFloat = true;
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    if (++p != end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !IsDigit(*p)) return nullptr;
    while (++p != end && IsDigit(*p)) {
    }
    isFloat = true;
  }
  return p == end ? nullptr : p;
}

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

const char* JSONParser::BeginMember(const char* p, const char* end) {
  Push(State::AfterObjectMember);
  receiver_->BeginName();
  nameFlag_ = true;
  // The usual member, a name without escapes, the colon and the start of
  // the value all in this piece, is read at once; anything else is left to
  // the states, from where this got to.
  p = SkipWhitespaceIn(p, end);
  if (p == end || *p != '"') {
    Push(State::ParseValue);
    Push(State::ExpectColon);
    Push(State::ExpectNameQuote);
    state_ = State::SkipWhitespace;
    return p;
  }
  const char* const name = p + 1;
  p = FindQuoteOrBackslash(name, end);
  if (p == end || *p != '"') {
    Push(State::ParseValue);
    Push(State::ExpectColon);
    state_ = State::StringBody;
    return name;
  }
  if (p != name) receiver_->Text(Range(name, p));
  receiver_->EndName();
  p = SkipWhitespaceIn(p + 1, end);
  if (p == end) {
    Push(State::ParseValue);
    Push(State::ExpectColon);
    state_ = State::SkipWhitespace;
    return p;
  }
  if (*p != ':') Fail();
  p = SkipWhitespaceIn(p + 1, end);
  state_ = State::ParseValue;
  if (p == end) {
    Push(State::ParseValue);
    state_ = State::SkipWhitespace;
  }
  return p;
}

const char* JSONParser::AfterToken(const char* p, const char* end) {
  p = SkipWhitespaceIn(p, end);
  if (p == end) {
    state_ = State::SkipWhitespace;
    return p;
  }
  if (pending_.empty()) Fail();
  state_ = pending_.back();
  pending_.pop_back();
  return p;
}

const char* JSONParser::Step(const char* p, const char* end) {
  char c = *p;
  switch (state_) {
    case State::CheckByteOrderMark:
      return CheckByteOrderMark(p, end);

    case State::SkipWhitespace:
      p = SkipWhitespaceIn(p, end);
      if (p == end) return p;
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
          return p + 1 == end ? p + 1 : StringBody(p + 1, end);
        case '[':
          OpenContainer();
          receiver_->BeginArray();
          Push(State::AfterArrayOpen);
          return AfterToken(p + 1, end);
        case '{':
          OpenContainer();
          receiver_->BeginObject();
          Push(State::AfterObjectOpen);
          return AfterToken(p + 1, end);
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
            bool isFloat = false;
            const char* const numberEnd = WholeNumberEnd(p, end, isFloat);
            if (numberEnd != nullptr &&
                static_cast<std::size_t>(numberEnd - p) <= kMaxNumberLength) {
              EmitNumber(p, numberEnd, isFloat);
              return AfterToken(numberEnd, end);
            }
            numberLength_ = 0;
            numberIsFloat_ = false;
            state_ = State::NumberSign;
            return p;
          }
          Fail();
      }

    case State::AfterArrayOpen:
      if (c == ']') {
        CloseContainer();
        receiver_->EndArray();
        return AfterToken(p + 1, end);
      }
      Push(State::AfterArrayElement);
      state_ = State::ParseValue;
      return p;

    case State::AfterArrayElement:
      if (c == ',') {
        Push(State::AfterArrayElement);
        Push(State::ParseValue);
        return AfterToken(p + 1, end);
      }
      if (c == ']') {
        CloseContainer();
        receiver_->EndArray();
        return AfterToken(p + 1, end);
      }
      Fail();

    case State::AfterObjectOpen:
      if (c == '}') {
        CloseContainer();
        receiver_->EndObject();
        return AfterToken(p + 1, end);
      }
      return BeginMember(p, end);

    case State::AfterObjectMember:
      if (c == ',') return BeginMember(p + 1, end);
      if (c == '}') {
        CloseContainer();
        receiver_->EndObject();
        return AfterToken(p + 1, end);
      }
      Fail();

    case State::ExpectNameQuote:
      if (c != '"') Fail();
      state_ = State::StringBody;
      return p + 1;

    case State::ExpectColon:
      if (c != ':') Fail();
      return AfterToken(p + 1, end);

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
        numberIsFloat_ = true;
        numberPhase_ = 1;
        state_ = State::NumberDigit;
        return p + 1;
      }
      if (c == 'e' || c == 'E') {
        AppendToNumber(c);
        numberIsFloat_ = true;
        state_ = State::NumberExponentSign;
        return p + 1;
      }
      EmitNumber();
      state_ = State::SkipWhitespace;
      return p;

    case State::NumberAfterFraction:
      if (c == 'e' || c == 'E') {
        AppendToNumber(c);
        numberIsFloat_ = true;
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
  p = FindQuoteOrBackslash(p, end);
  if (p != run) receiver_->Text(Range(run, p));
  if (p == end) return p;
  if (*p == '"') {
    if (nameFlag_) {
      receiver_->EndName();
    } else {
      receiver_->EndString();
    }
    return AfterToken(p + 1, end);
  }
  state_ = State::StringEscape;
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
    EmitCodePoint(unit);
  } else {
    if (!IsLowSurrogate(unit)) Fail();
    EmitCodePoint(0x10000 + ((units_[0] - 0xD800u) << 10) + (unit - 0xDC00u));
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
      return AfterToken(p, end);
    }
  }
  return p;
}

const char* JSONParser::NumberDigits(const char* p, const char* end) {
  const char* run = p;
  while (p != end && IsDigit(*p)) ++p;
  // The run is appended whole; one that does not fit overflows at the byte
  // that would have been the 129th.
  const auto length = static_cast<std::size_t>(p - run);
  if (length > kMaxNumberLength - numberLength_) throw DataOverflow();
  std::memcpy(number_ + numberLength_, run, length);
  numberLength_ += length;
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

// The number texts are JSON's: [-]digits[.digits][(e|E)[+|-]digits], or
// [-]digits; std::from_chars reads these exactly as the general numeral
// functions do (the nearest double, ties to even; the 64-bit integers), and
// straight from the buffer. What it does not take whole (a value beyond the
// range of a double) goes to the general function, which gives the infinity
// or zero with its sign.
void JSONParser::EmitNumber() { EmitNumber(number_, number_ + numberLength_, numberIsFloat_); }

void JSONParser::EmitNumber(const char* begin, const char* end, bool isFloat) {
  if (isFloat) {
    double value = 0;
    const std::from_chars_result read = std::from_chars(begin, end, value);
    if (read.ec != std::errc() || read.ptr != end) value = ParseFloatingPointNumeral(Range(begin, end));
    receiver_->Float(value);
    return;
  }
  // Up to 18 digits cannot leave the signed range: they are added up here.
  const bool negative = *begin == '-';
  const char* const digits = begin + (negative ? 1 : 0);
  if (end - digits <= 18) {
    std::int64_t value = 0;
    for (const char* p = digits; p != end; ++p) value = value * 10 + (*p - '0');
    receiver_->Integer(negative ? -value : value);
    return;
  }
  std::int64_t signedValue = 0;
  std::from_chars_result read = std::from_chars(begin, end, signedValue);
  if (read.ec == std::errc() && read.ptr == end) {
    receiver_->Integer(signedValue);
    return;
  }
  // Only an integer beyond the signed range is tried without a sign.
  std::uint64_t unsignedValue = 0;
  read = std::from_chars(begin, end, unsignedValue);
  if (read.ec == std::errc() && read.ptr == end) {
    receiver_->UnsignedInteger(unsignedValue);
    return;
  }
  Fail();
}

void JSONParser::EmitCodePoint(std::uint32_t code) {
  char bytes[4];
  std::size_t size;
  if (code < 0x80) {
    bytes[0] = static_cast<char>(code);
    size = 1;
  } else if (code < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (code >> 6));
    bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
    size = 2;
  } else if (code < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (code >> 12));
    bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
    size = 3;
  } else {
    bytes[0] = static_cast<char>(0xF0 | (code >> 18));
    bytes[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes[3] = static_cast<char>(0x80 | (code & 0x3F));
    size = 4;
  }
  receiver_->Text(Range(bytes, bytes + size));
}
