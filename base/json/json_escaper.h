// JSON string escaping, as the JSON writer applies it.
//
// Every byte is copied unchanged except the controls 0x00-0x1F, the double
// quote, the apostrophe, the slash, the backslash and DEL: BACKSPACE, TAB,
// LF, FF and CR become \b \t \n \f \r, the quote \" and the backslash \\,
// and the others \u00 with two lower-case hexadecimal digits (the apostrophe
// \u0027, the slash \u002f, DEL \u007f). Bytes from 0x80 up are copied, so
// UTF-8 sequences pass unchanged. Escaping works byte by byte, so a text
// escaped in pieces gives the same result as escaped whole.
#pragma once

#include "base/strings/utext_range.h"
#include "base/strings/utext_receiver.h"

// Writes the text escaped to `out`, without Begin or End and without
// surrounding quotes; runs of unchanged bytes go in one Receive each.
void EscapeJSONText(const UTextRange<UTF8>& text, UTextReceiver<UTF8>& out);

// A text receiver that escapes what it receives into its target: Begin and
// End are forwarded, each piece is escaped by itself. No quotes are added.
class JSONEscaper : public UTextReceiver<UTF8> {
 public:
  // Without a target: give one with SetReceiver before use.
  JSONEscaper() noexcept = default;
  explicit JSONEscaper(UTextReceiver<UTF8>* target) noexcept : target_(target) {}

  // The receiver of the escaped text; not owned.
  JSONEscaper& SetReceiver(UTextReceiver<UTF8>* target) noexcept {
    target_ = target;
    return *this;
  }

  void Begin(std::uint32_t sizeHint) override;
  void Receive(const char* begin, const char* end) override;
  void End() override;

 private:
  UTextReceiver<UTF8>* target_ = nullptr;
};
