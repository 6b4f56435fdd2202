#include "crypto/mime/quoted_printable_line_maker.h"

#include "base/strings/ascii.h"

namespace {

constexpr std::uint8_t kCrLf[] = {'\r', '\n'};

}  // namespace

void QuotedPrintableLineMaker::Begin(std::uint64_t offset) {
  escapeLength_ = 0;
  blankCount_ = 0;
  next_->Begin(offset);
}

void QuotedPrintableLineMaker::FlushBlanks() {
  if (blankCount_ == 0) return;
  next_->Receive(blanks_, blanks_ + blankCount_);
  blankCount_ = 0;
}

void QuotedPrintableLineMaker::Emit(char byte) {
  FlushBlanks();
  next_->Receive(&byte, &byte + 1);
}

void QuotedPrintableLineMaker::ReleaseEscape() {
  std::size_t length = escapeLength_;
  escapeLength_ = 0;
  next_->Receive(escape_, escape_ + length);
}

void QuotedPrintableLineMaker::Receive(const char* begin, const char* end) {
  const char* run = begin;  // plain text not yet sent on
  for (const char* p = begin; p != end; ++p) {
    char byte = *p;
    if (escapeLength_ != 0) {
      if (Ascii::HexDigits().Contains(byte)) {
        escape_[escapeLength_++] = byte;
        if (escapeLength_ == 3) {
          escapeLength_ = 0;
          Emit(static_cast<char>(Ascii::HexDigitValue(escape_[1]) * 16 +
                                 Ascii::HexDigitValue(escape_[2])));
        }
        run = p + 1;
        continue;
      }
      ReleaseEscape();
      run = p;
    }
    if (byte == ' ' || byte == '\t' || byte == '=') {
      if (run != p) {
        FlushBlanks();
        next_->Receive(run, p);
      }
      run = p + 1;
      if (byte == '=') {
        FlushBlanks();
        escape_[0] = '=';
        escapeLength_ = 1;
      } else if (blankCount_ < kHeldBlanksSize) {
        blanks_[blankCount_++] = byte;
      }
    }
  }
  if (run != end) {
    FlushBlanks();
    next_->Receive(run, end);
  }
}

bool QuotedPrintableLineMaker::FinishLine() {
  blankCount_ = 0;  // blanks at the end of a line are dropped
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
