/*
 * Runs header text through the states of where_, so a field may arrive in pieces cut at any byte.
 * Receive picks the value receiver at the colon and passes the value bytes straight on. EndLine
 * records offsets and leaves the field open, because the first byte of the next line decides
 * whether the field goes on. Begin must come first, since it points value_ at the ignore receiver.
 */
#include "crypto/mime/header_maker.h"

#include "base/strings/ascii.h"
#include "base/pipeline/ignore_receivers.h"

namespace {

bool IsBlank(char byte) { return Ascii::Blanks().Contains(byte); }

const std::uint8_t* Bytes(const char* text) { return reinterpret_cast<const std::uint8_t*>(text); }

}  // namespace

void HeaderMaker::Begin(std::uint64_t offset) {
  value_ = &IgnoreDataReceiver::Instance();
  nameLength_ = 0;
  fieldOpen_ = false;
  where_ = Where::kLineStart;
  lineStart_ = fieldStart_ = lastTerminator_ = offset;
}

// value_ goes back to the ignore receiver before End is called, so a value receiver is let go once
// it has ended.
void HeaderMaker::CloseField(std::uint64_t fieldEnd) {
  DataReceiver* value = value_;
  value_ = &IgnoreDataReceiver::Instance();
  value->End();
  if (fieldOpen_) {
    fieldOpen_ = false;
    target_->EndOfField(fieldEnd);
  }
}

void HeaderMaker::Receive(const char* begin, const char* end) {
  const char* p = begin;
  while (p != end) {
    switch (where_) {
      case Where::kLineStart:
        if (IsBlank(*p)) {
          // A continuation: one SP stands for the line break.
          static const std::uint8_t space = ' ';
          value_->Receive(&space, &space + 1);
          where_ = Where::kBlanks;
        } else {
          // The field ends where its last line's terminator began: after "From: a" and CR LF from
          // offset 0, it closes at 7 and the new field starts at 9.
          CloseField(lastTerminator_);
          nameLength_ = 0;
          fieldStart_ = lineStart_;
          where_ = Where::kName;
        }
        break;
      case Where::kName:
        for (; p != end && *p != ':'; ++p) {
          // Counting goes on past the buffer, so an over-long name fails the length test after the
          // colon instead of passing as a shorter one.
          if (nameLength_ < kNameSize)
            name_[nameLength_] = static_cast<char>(Ascii::LowerByte(static_cast<std::uint8_t>(*p)));
          ++nameLength_;
        }
        if (p == end) break;
        ++p;  // the colon
        if (nameLength_ < kNameSize) {
          DataReceiver& value = target_->HeaderField(fieldStart_, name_, name_ + nameLength_);
          fieldOpen_ = true;
          value_ = &value;
          value.Begin();
        }
        where_ = Where::kBlanks;
        break;
      case Where::kBlanks:
        while (p != end && IsBlank(*p)) ++p;
        if (p != end) where_ = Where::kValue;
        break;
      case Where::kValue:
        value_->Receive(Bytes(p), Bytes(end));
        p = end;
        break;
    }
  }
}

void HeaderMaker::EndLine(std::uint64_t from, std::uint64_t to) {
  // A line that ends in its name held no colon: its value receiver is the
  // ignore receiver, so its continuation lines contribute nothing either.
  where_ = Where::kLineStart;
  lastTerminator_ = from;
  lineStart_ = to;
}

void HeaderMaker::End(std::uint64_t total) {
  // An empty line is not passed on by MessageMaker, so lastTerminator_ still belongs to the last
  // header line; an unterminated line ends at the total.
  CloseField(where_ == Where::kLineStart ? lastTerminator_ : total);
}
