#include "platform/windows/file_name.h"

namespace WindowsPlatform {

bool ContainsIllegalFileNameCharacter(const UTextRange<UTF8>& text) noexcept {
  for (char unit : text) {
    const unsigned char byte = static_cast<unsigned char>(unit);
    if (byte < 32) return true;  // NUL and the control bytes
    switch (byte) {
      case '"':
      case '*':
      case '/':
      case ':':
      case '<':
      case '>':
      case '?':
      case '\\':
      case '|':
        return true;
      default:
        break;
    }
  }
  return false;
}

}  // namespace WindowsPlatform

void FileName::Assign(const UTextRange<UTF8>& text) {
  // Every check runs before the name changes, so a refused text never
  // replaces a valid name. A name that does not fit is refused rather than
  // dropped: an empty name would silently stand for the directory itself.
  if (text.Length() > kMaxLength) throw IllegalFileName();
  if (text == UTextRange<UTF8>(".") || text == UTextRange<UTF8>("..")) {
    throw IllegalFileNameReserved();
  }
  if (WindowsPlatform::ContainsIllegalFileNameCharacter(text)) throw IllegalFileName();
  name_.Assign(text);
}
