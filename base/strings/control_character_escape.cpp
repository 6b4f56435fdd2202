#include "base/strings/control_character_escape.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool IsContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at `at`, or 0 when the byte
// there starts none (RFC 3629 section 4: no overlong forms, no surrogates,
// nothing above U+10FFFF).
std::size_t SequenceLength(const std::uint8_t* at, const std::uint8_t* end) {
  const std::uint8_t lead = at[0];
  const std::size_t left = static_cast<std::size_t>(end - at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (left < length || at[1] < low || at[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!IsContinuation(at[i])) return 0;
  }
  return length;
}

void AppendEscape(std::string& out, const char* prefix, std::uint8_t value) {
  out += prefix;
  out += kHexDigits[value >> 4];
  out += kHexDigits[value & 0x0F];
}

// Whether the well-formed sequence at `at` is a bidirectional format
// control: ALM U+061C, LRM and RLM U+200E-U+200F, the embeddings and
// overrides U+202A-U+202E, the isolates U+2066-U+2069. A terminal that
// lays text out in both directions would reorder what follows them.
bool IsBidirectionalControl(const std::uint8_t* at, std::size_t length) {
  if (length == 2) return at[0] == 0xD8 && at[1] == 0x9C;
  if (length != 3 || at[0] != 0xE2) return false;
  if (at[1] == 0x80) return at[2] == 0x8E || at[2] == 0x8F || (at[2] >= 0xAA && at[2] <= 0xAE);
  return at[1] == 0x81 && at[2] >= 0xA6 && at[2] <= 0xA9;
}

// A backslash, "u" and the four lower-case hexadecimal digits of the code
// point of the well-formed two- or three-byte sequence at `at`.
void AppendCodePointEscape(std::string& out, const std::uint8_t* at, std::size_t length) {
  const unsigned codePoint =
      length == 2 ? ((at[0] & 0x1Fu) << 6) | (at[1] & 0x3Fu)
                  : ((at[0] & 0x0Fu) << 12) | ((at[1] & 0x3Fu) << 6) | (at[2] & 0x3Fu);
  out += "\\u";
  for (const int shift : {12, 8, 4, 0}) out += kHexDigits[(codePoint >> shift) & 0x0F];
}

// Copies the text with its controls escaped; with `multiLine`, TAB and LF
// are kept and the CR of a CR LF is dropped; without it (a one-line field),
// bidirectional format controls and every byte of ill-formed UTF-8 are
// escaped too.
CopiedUString<UTF8> Escape(const UTextRange<UTF8>& text, bool multiLine) {
  const auto* at = reinterpret_cast<const std::uint8_t*>(text.begin());
  const auto* end = reinterpret_cast<const std::uint8_t*>(text.end());
  std::string out;
  out.reserve(text.Length());
  while (at != end) {
    const std::uint8_t byte = *at;
    const std::size_t length = SequenceLength(at, end);
    if (length == 1) {
      if (multiLine && (byte == '\t' || byte == '\n')) {
        out += static_cast<char>(byte);
      } else if (multiLine && byte == '\r' && at + 1 != end && at[1] == '\n') {
        // A line end written as CR LF: its LF follows.
      } else if (byte < 0x20 || byte == 0x7F) {
        AppendEscape(out, "\\x", byte);
      } else {
        out += static_cast<char>(byte);
      }
      ++at;
    } else if (length == 0) {
      if (!multiLine || (byte >= 0x80 && byte <= 0x9F)) {
        AppendEscape(out, "\\x", byte);
      } else {
        out += static_cast<char>(byte);
      }
      ++at;
    } else if (length == 2 && byte == 0xC2 && at[1] <= 0x9F) {
      AppendEscape(out, "\\u00", at[1]);
      at += 2;
    } else if (!multiLine && IsBidirectionalControl(at, length)) {
      AppendCodePointEscape(out, at, length);
      at += length;
    } else {
      out.append(reinterpret_cast<const char*>(at), length);
      at += length;
    }
  }
  return CopiedUString<UTF8>(UTextRange<UTF8>(out.data(), out.data() + out.size()));
}

}  // namespace

CopiedUString<UTF8> EscapeControlCharactersInLine(const UTextRange<UTF8>& text) {
  return Escape(text, false);
}

CopiedUString<UTF8> EscapeControlCharactersInText(const UTextRange<UTF8>& text) {
  return Escape(text, true);
}
