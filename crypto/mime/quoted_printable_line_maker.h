// QuotedPrintableLineMaker: decodes the lines of a quoted-printable body
// (RFC 2045 section 6.7) into lines for the next LineReceiver, and picks the
// decoder for a body's Content-Transfer-Encoding.
//
// Per line: "=" and two hexadecimal digits (either case) is one byte; "="
// not followed by two hexadecimal digits is kept literally; SP and TAB at the
// end of a line are dropped, inside a line kept, however many (only blanks at
// the end of a piece are held, until more text of the line arrives); an escape
// split between pieces is completed; "=" as the last byte of a line, once
// the blanks at the line's end are dropped, is a soft line break: it, those
// blanks and that line end are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/codecs/base64_decoding_data_maker.h"
#include "base/pipeline/data_receiver.h"
#include "base/pipeline/line_flattener.h"
#include "base/pipeline/line_receiver.h"

class QuotedPrintableLineMaker : public LineReceiver {
 public:
  QuotedPrintableLineMaker() noexcept = default;
  QuotedPrintableLineMaker(const QuotedPrintableLineMaker&) = delete;
  QuotedPrintableLineMaker& operator=(const QuotedPrintableLineMaker&) = delete;

  QuotedPrintableLineMaker& SetReceiver(LineReceiver* next) noexcept {
    next_ = next;
    return *this;
  }

  void Begin(std::uint64_t offset) override;
  void Receive(const char* begin, const char* end) override;
  void EndLine(std::uint64_t from, std::uint64_t to) override;
  void End(std::uint64_t total) override;

  // The decoder of a body in the transfer encoding named (any ASCII case):
  // "base64" decodes the lines' text, line ends ignored; "quoted-printable"
  // this maker, its lines written with CR LF line ends; anything else
  // ("7bit", "8bit", unknown, missing) each line's text followed by CR LF.
  // The decoded bytes go to the target.
  LineReceiver& DecoderFor(std::string_view encoding, DataReceiver& target);

 private:
  // Sends the held blanks on, then the text, unless it is empty.
  void SendText(const char* begin, const char* end);
  void FlushBlanks();
  // Resolves an escape that cannot be completed: its bytes are literal.
  void ReleaseEscape();
  // Ends the line's decoding; false for a soft line break.
  bool FinishLine();

  LineReceiver* next_ = nullptr;
  char escape_[3] = {};
  std::size_t escapeLength_ = 0;
  // The blanks that ended the line's last piece so far (behind a pending
  // "=", the blanks after it).
  std::string blanks_;
  Base64DecodingDataMaker base64_;
  LineFlattener flattener_;
};
