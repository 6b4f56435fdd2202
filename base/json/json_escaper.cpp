/*
 * Scans a text for the bytes of a set built at compile time, passing the stretches between them on
 * untouched and an escape in place of each such byte. JSONEscaper runs each piece through the same
 * scan and keeps no state between pieces.
 */
#include "base/json/json_escaper.h"

#include <cstdint>

#include "base/numerals/numerals.h"
#include "base/strings/byte_set.h"
#include "base/strings/const_data.h"

namespace {

constexpr ByteSet MakeEscapeSet() {
  ByteSet set;
  set.AddRange(std::uint8_t{0x00}, std::uint8_t{0x1F});
  set.Add("\"'/\\\x7F");
  return set;
}

constexpr ByteSet kEscapeSet = MakeEscapeSet();

// The two-character escape of a byte, or null when it is written as \u00XX.
const char* ShortEscape(char c) {
  switch (c) {
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\f': return "\\f";
    case '\r': return "\\r";
    case '"': return "\\\"";
    case '\\': return "\\\\";
    default: return nullptr;
  }
}

}  // namespace

void EscapeJSONText(const UTextRange<UTF8>& text, UTextReceiver<UTF8>& out) {
  const char* run = text.begin();
  const char* end = text.end();
  for (const char* p = run; p != end; ++p) {
    if (!kEscapeSet.Contains(*p)) continue;
    // The pending run must go out before the escape to keep the order; it is empty when two
    // escaped bytes are adjacent. For a"b the calls send a, \" and, after the loop, b.
    if (p != run) out.Receive(run, p);
    run = p + 1;
    if (const char* shortEscape = ShortEscape(*p)) {
      out.Receive(shortEscape, shortEscape + 2);
    } else {
      ConstData<8> digits = HexadecimalNumeral(static_cast<std::uint8_t>(*p), 2);
      char escape[6] = {'\\', 'u', '0', '0', digits.Text()[0], digits.Text()[1]};
      out.Receive(escape, escape + 6);
    }
  }
  if (run != end) out.Receive(run, end);
}

void JSONEscaper::Begin(std::uint32_t sizeHint) { target_->Begin(sizeHint); }

void JSONEscaper::Receive(const char* begin, const char* end) {
  EscapeJSONText(UTextRange<UTF8>(begin, end), *target_);
}

void JSONEscaper::End() { target_->End(); }
