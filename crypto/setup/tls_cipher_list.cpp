#include "crypto/setup/tls_cipher_list.h"

#include <utility>

#include "base/errors/utf_conversions.h"
#include "win32/srw_lock.h"

namespace {

// The setting: its text and the lock that guards it, made on first use and
// destroyed at exit.
struct TLSCipherList {
  CopiedUString<UTF8> text{UTextRange<UTF8>(kDefaultTLSCipherList)};
  win32::SRWLOCK lock;
};

TLSCipherList& Setting() {
  static TLSCipherList setting;
  return setting;
}

}  // namespace

void SetTLSCipherList(const UTextRange<UTF8>& text) {
  // Converted before the lock is taken, so a failure leaves the old text.
  CopiedUString<UTF8> replacement = text.Length() == 0
                                        ? CopiedUString<UTF8>(UTextRange<UTF8>(kDefaultTLSCipherList))
                                        : UTF16ToAnsi(UTF8ToUTF16(text));
  TLSCipherList& setting = Setting();
  win32::AcquireSRWLockExclusive(&setting.lock);
  std::swap(setting.text, replacement);
  win32::ReleaseSRWLockExclusive(&setting.lock);
  // The old text is freed here, outside the lock.
}

CopiedUString<UTF8> TLSCipherListText() {
  TLSCipherList& setting = Setting();
  win32::AcquireSRWLockShared(&setting.lock);
  struct Release {
    win32::SRWLOCK* lock;
    ~Release() { win32::ReleaseSRWLockShared(lock); }
  } release{&setting.lock};
  return setting.text;
}
