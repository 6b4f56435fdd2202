#include "base/strings/file_name.h"

#include "base/strings/byte_set.h"

namespace {

// The bytes no file name may hold: NUL, the control bytes and " * / : < > ? \ |.
constexpr ByteSet kIllegalFileNameBytes =
    ByteSet("\"*/:<>?\\|").AddRange(std::uint8_t{0}, std::uint8_t{31});

}  // namespace

namespace WindowsPlatform {

bool ContainsIllegalFileNameCharacter(const UTextRange<UTF8>& text) noexcept {
  for (char unit : text) {
    if (kIllegalFileNameBytes.Contains(unit)) return true;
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
