/*
 * Splits a structured header value into tokens, asking the target for a receiver at each token's
 * start and sending the content there. Between opens a token, Receive and Delimited carry it on,
 * and EndToken closes it. The state is kept in members, so a token may continue across pieces,
 * even when cut after a backslash.
 */
#include "crypto/mime/structured_field_maker.h"

#include "base/strings/byte_set.h"
#include "crypto/mime/invalid_mime_data.h"

namespace {

// The closers ) and ] are listed because outside a token they are plain delimiters.
constexpr ByteSet kSpecials("),.:;<>@\\]");

// Bytes that may stand in an atom: 0x21-0x7E without the double quote, the
// parentheses, the square brackets and the specials; 0x7F and 0x80-0xFF.
constexpr ByteSet AtomBytes() {
  ByteSet atoms;
  atoms.AddRange(std::uint8_t{0x21}, std::uint8_t{0xFF});
  atoms.Remove("\"()[");
  for (unsigned byte = 0; byte != 256; ++byte) {
    if (kSpecials.Contains(static_cast<std::uint8_t>(byte)))
      atoms.Remove(static_cast<std::uint8_t>(byte));
  }
  return atoms;
}
constexpr ByteSet kAtomBytes = AtomBytes();

}  // namespace

void StructuredFieldMaker::Begin() {
  content_ = nullptr;
  token_ = Token::kNone;
  escaped_ = false;
  depth_ = 0;
  target_->Begin();
}

void StructuredFieldMaker::EndToken() {
  DataReceiver* content = content_;
  token_ = Token::kNone;
  content_ = nullptr;
  content->End();
}

void StructuredFieldMaker::Between(std::uint8_t byte) {
  const ByteSet* extra = target_->ExtraDelimiters();
  if (byte == ' ' || byte == '\t') return;
  // Extra delimiters are tested before the token starts and win over them: with "=" among them,
  // a=b gives atom a, delimiter = and atom b.
  if (kSpecials.Contains(byte) || (extra != nullptr && extra->Contains(byte))) {
    target_->Delimiter(static_cast<char>(byte));
    return;
  }
  switch (byte) {
    case '"':
      token_ = Token::kQuotedString;
      content_ = &target_->QuotedString();
      break;
    case '(':
      token_ = Token::kComment;
      depth_ = 1;
      content_ = &target_->Comment();
      break;
    case '[':
      token_ = Token::kDomainLiteral;
      content_ = &target_->DomainLiteral();
      break;
    default:
      // Reached by control bytes other than TAB, which can start no token.
      if (!kAtomBytes.Contains(byte)) throw InvalidMIMEData();
      token_ = Token::kAtom;
      content_ = &target_->Atom();
      break;
  }
  escaped_ = false;
  content_->Begin();
}

const std::uint8_t* StructuredFieldMaker::Delimited(const std::uint8_t* p,
                                                    const std::uint8_t* end) {
  const std::uint8_t* run = p;  // content not yet passed on
  for (; p != end; ++p) {
    // The byte after a backslash is content whatever it is, so an escaped quote or parenthesis
    // neither closes nor nests; run already points at it.
    if (escaped_) {
      escaped_ = false;
      continue;
    }
    std::uint8_t byte = *p;
    bool closes = false;
    if (byte == '\\') {
      if (run != p) content_->Receive(run, p);
      run = p + 1;
      escaped_ = true;
      continue;
    }
    if (token_ == Token::kQuotedString) {
      closes = byte == '"';
    } else if (token_ == Token::kDomainLiteral) {
      closes = byte == ']';
    } else if (byte == '(') {
      ++depth_;
    } else if (byte == ')') {
      // In (a(b)c) the depth goes 1, 2, 1, 0: the inner parentheses stay content and the last one
      // closes.
      closes = --depth_ == 0;
    }
    if (closes) {
      if (run != p) content_->Receive(run, p);
      EndToken();
      return p + 1;
    }
  }
  if (run != end) content_->Receive(run, end);
  return end;
}

void StructuredFieldMaker::Receive(const std::uint8_t* begin, const std::uint8_t* end) {
  const std::uint8_t* p = begin;
  const ByteSet* extra = target_->ExtraDelimiters();
  while (p != end) {
    if (token_ == Token::kNone) {
      Between(*p);
      // An atom's first byte is content; the other tokens' is their opener.
      if (token_ != Token::kAtom) ++p;
    } else if (token_ == Token::kAtom) {
      const std::uint8_t* run = p;
      while (p != end && kAtomBytes.Contains(*p) && !(extra != nullptr && extra->Contains(*p))) ++p;
      if (run != p) content_->Receive(run, p);
      // An atom that reaches the end of the piece stays open, since the next piece may continue
      // it. The byte that stops an atom is left for Between.
      if (p != end) EndToken();
    } else {
      p = Delimited(p, end);
    }
  }
}

void StructuredFieldMaker::End() {
  // An atom has no closer of its own, so one that runs to the field's end is ended here.
  if (token_ != Token::kNone) EndToken();
  target_->End();
}
