#include "crypto/mime/quoted_printable_line_maker.h"

#include "base/strings/ascii.h"

namespace {

constexpr std::uint8_t kCrLf[] = {'\r', '\n'};

bool IsBlank(char byte) { return byte == ' ' || byte == '\t'; }

}  // namespace

void QuotedPrintableLineMaker::Begin(std::uint64_t offset) {
  escapeLength_ = 0;
  blanks_.clear();
  next_->Begin(offset);
}

void QuotedPrintableLineMaker::FlushBlanks() {
  if (blanks_.empty()) return;
  next_->Receive(blanks_.data(), blanks_.data() + blanks_.size());
  blanks_.clear();
}

void QuotedPrintableLineMaker::SendText(const char* begin, const char* end) {
  if (begin == end) return;
  FlushBlanks();
  next_->Receive(begin, end);
}

void QuotedPrintableLineMaker::ReleaseEscape() {
  std::size_t length = escapeLength_;
  escapeLength_ = 0;
  next_->Receive(escape_, escape_ + length);
}

void QuotedPrintableLineMaker::Receive(const char* begin, const char* end) {
  const char* run = begin;  // text not yet sent on, blanks included
  for (const char* p = begin; p != end; ++p) {
    const char byte = *p;
    if (escapeLength_ != 0) {
      // "=" and blanks may still end the line, as a soft line break with
      // padding: the blanks are held behind the "=" until the line goes on.
      if (escapeLength_ == 1 && IsBlank(byte)) {
        blanks_.push_back(byte);
        run = p + 1;
        continue;
      }
      if (blanks_.empty() && Ascii::HexDigits().Contains(byte)) {
        escape_[escapeLength_++] = byte;
        if (escapeLength_ == 3) {
          escapeLength_ = 0;
          const char decoded = static_cast<char>(Ascii::HexDigitValue(escape_[1]) * 16 +
                                                 Ascii::HexDigitValue(escape_[2]));
          SendText(&decoded, &decoded + 1);
        }
        run = p + 1;
        continue;
      }
      ReleaseEscape();  // the held blanks, if any, follow it with the text
      run = p;
    }
    if (byte == '=') {
      SendText(run, p);
      FlushBlanks();
      escape_[0] = '=';
      escapeLength_ = 1;
      run = p + 1;
    }
  }
  // Only the blanks at the end of the piece may end the line: they wait for
  // the line's next piece; every other blank has been sent on.
  const char* blanks = end;
  while (blanks != run && IsBlank(*(blanks - 1))) --blanks;
  SendText(run, blanks);
  blanks_.append(blanks, end);
}

bool QuotedPrintableLineMaker::FinishLine() {
  blanks_.clear();  // blanks at the end of a line are dropped
  if (escapeLength_ == 1) {
    escapeLength_ = 0;
    return false;
  }
  if (escapeLength_ != 0) ReleaseEscape();
  return true;
}

void QuotedPrintableLineMaker::EndLine(std::uint64_t from, std::uint64_t to) {
  if (FinishLine()) next_->EndLine(from, to);
}

void QuotedPrintableLineMaker::End(std::uint64_t total) {
  FinishLine();
  next_->End(total);
}

LineReceiver& QuotedPrintableLineMaker::DecoderFor(std::string_view encoding,
                                                   DataReceiver& target) {
  UTextRange<UTF8> name(encoding.data(), encoding.data() + encoding.size());
  if (Ascii::EqualIgnoringCase(name, UTextRange<UTF8>("base64"))) {
    return base64_.SetReceiver(&target);
  }
  flattener_.Attach(kCrLf, kCrLf + sizeof kCrLf, &target);
  if (Ascii::EqualIgnoringCase(name, UTextRange<UTF8>("quoted-printable"))) {
    return SetReceiver(&flattener_);
  }
  return flattener_;
}
