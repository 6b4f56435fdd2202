// HeaderMaker: turns the header lines of one MIME entity (RFC 822 syntax)
// into HeaderField and EndOfField calls on a MessageReceiver.
//
// Names are lower-cased into a 48-byte buffer; a name of 48 bytes or more is
// not reported and its value is ignored. Blanks after the colon are skipped;
// a continuation line (one that starts with SP or TAB) adds one SP in place of
// the line break, then its text after the leading blanks. Line terminators
// never reach a value receiver. Nothing is buffered besides the name.
#pragma once

#include <cstdint>

#include "base/pipeline/data_receiver.h"
#include "base/pipeline/line_receiver.h"
#include "crypto/mime/message_receiver.h"

class HeaderMaker : public LineReceiver {
 public:
  HeaderMaker() noexcept = default;

  HeaderMaker& SetReceiver(MessageReceiver* target) noexcept {
    target_ = target;
    return *this;
  }

  void Begin(std::uint64_t offset) override;
  void Receive(const char* begin, const char* end) override;
  void EndLine(std::uint64_t from, std::uint64_t to) override;
  // Ends the value of the last field, then its EndOfField.
  void End(std::uint64_t total) override;

  static constexpr std::size_t kNameSize = 48;

 private:
  enum class Where { kLineStart, kName, kBlanks, kValue };

  // Ends the value receiver; EndOfField when a field was reported.
  void CloseField(std::uint64_t fieldEnd);

  MessageReceiver* target_ = nullptr;
  DataReceiver* value_ = nullptr;
  char name_[kNameSize] = {};
  std::size_t nameLength_ = 0;  // bytes of the name seen, kept or not
  bool fieldOpen_ = false;      // HeaderField was called and not yet closed
  Where where_ = Where::kLineStart;
  std::uint64_t lineStart_ = 0;       // where the current line starts
  std::uint64_t fieldStart_ = 0;      // where the current field's first line starts
  std::uint64_t lastTerminator_ = 0;  // start of the last line terminator
};
