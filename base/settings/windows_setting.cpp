/*
 * Carries out a setting's reads and deletions on its registry key and fills the cached value, date
 * and states. DeleteKey opens the parent key; the other operations get the setting's key through
 * OpenKey, which also renews the key state. Load fetches just the states still unknown and records
 * what it learned, while ReadValue and ReadEffectiveDate report by their result and leave the
 * value and date states alone.
 */
#include "base/settings/windows_setting.h"

#include <string>

#include "base/errors/utf_conversions.h"
#include "base/files/windows_path.h"
#include "base/languages/date_time_parsing.h"
#include "base/registry/registry_value.h"
#include "base/registry/registry_value_access.h"
#include "win32/error_codes.h"

namespace {

constexpr char16_t kValueName[] = u"value";
constexpr char16_t kDateName[] = u"effective date";

// Deletion aims at absence, so something that was not there counts as deleted and a repeated
// deletion succeeds.
bool DeletedOrMissing(win32::LSTATUS status) {
  const auto code = static_cast<win32::DWORD>(status);
  return code == win32::ERROR_SUCCESS || code == win32::ERROR_FILE_NOT_FOUND;
}

}  // namespace

Windows::RegistryKey WindowsSetting::OpenKey(win32::REGSAM access) {
  // Absent is set first, so an opening that fails for whatever reason, refused access included,
  // leaves the state absent.
  keyState_ = kAbsent;
  Windows::RegistryKey key;
  const auto path = WindowsPlatform::MakeWideText(keyPath_);
  if (Windows::TryOpenRegistryKey(root_, path.begin(), key, access) == win32::ERROR_SUCCESS) {
    keyState_ = kPresent;
  }
  return key;
}

bool WindowsSetting::ReadValueFrom(win32::HKEY key) {
  // Clearing first means that a failed read or a throwing conversion leaves an empty value, not
  // the earlier one.
  value_.Clear();
  std::u16string text;
  if (Windows::ReadRegistryStringValue(key, kValueName, text) != win32::ERROR_SUCCESS) {
    return false;
  }
  value_ = TranscodeU16ToU8(UTextRange<UTF16>(text.data(), text.data() + text.size()));
  return true;
}

bool WindowsSetting::ReadEffectiveDateFrom(win32::HKEY key) {
  try {
    std::u16string text;
    // An empty text counts as no date. On failure date_ keeps its old content, which is why Load
    // resets it to kNoDate.
    if (Windows::ReadRegistryStringValue(key, kDateName, text) != win32::ERROR_SUCCESS ||
        text.empty()) {
      return false;
    }
    const auto utf8 = TranscodeU16ToU8(UTextRange<UTF16>(text.data(), text.data() + text.size()));
    date_ = ToTimePoint(ParseDateTime(utf8));
    return true;
  } catch (...) {
    return false;
  }
}

bool WindowsSetting::ReadValue() {
  const auto key = OpenKey(win32::KEY_READ);
  return key && ReadValueFrom(key.Get());
}

bool WindowsSetting::ReadEffectiveDate() {
  const auto key = OpenKey(win32::KEY_READ);
  return key && ReadEffectiveDateFrom(key.Get());
}

void WindowsSetting::Load() {
  if (valueState_ != kUnknown && dateState_ != kUnknown) return;
  const auto key = OpenKey(win32::KEY_READ);
  if (!key) {
    if (valueState_ == kUnknown) {
      valueState_ = kAbsent;
      value_.Clear();
    }
    if (dateState_ == kUnknown) {
      dateState_ = kAbsent;
      date_ = kNoDate;
    }
    return;
  }
  if (valueState_ == kUnknown) {
    // If the conversion throws here, the value state stays unknown and the date is not read, so a
    // later Load tries again.
    if (ReadValueFrom(key.Get())) {
      valueState_ = kPresent;
    } else {
      valueState_ = kAbsent;
      value_.Clear();
    }
  }
  if (dateState_ == kUnknown) {
    if (ReadEffectiveDateFrom(key.Get())) {
      dateState_ = kPresent;
    } else {
      dateState_ = kAbsent;
      date_ = kNoDate;
    }
  }
}

bool WindowsSetting::RemoveValue() {
  if (!Windows::EnsureRegistryKey(root_, keyPath_)) return false;
  const auto key = OpenKey(win32::KEY_SET_VALUE);
  return key && DeletedOrMissing(win32::RegDeleteValueW(key.Get(), kValueName));
}

bool WindowsSetting::DeleteEffectiveDate() {
  const auto key = OpenKey(win32::KEY_SET_VALUE);
  return key && DeletedOrMissing(win32::RegDeleteValueW(key.Get(), kDateName));
}

bool WindowsSetting::DeleteKey() {
  // An empty name would make the parent itself the key to delete.
  if (name_.IsEmpty()) return false;
  // The parent path is the key path without the name and the separator before it: for
  // App\Audio\Volume, 16 units long, the cut is 6 + 1 = 7 and the first 9 units, App\Audio,
  // remain.
  const std::size_t cut = name_.Length() + 1;
  const std::size_t length = keyPath_.Length();
  const UTextRange<UTF8> parentPath(keyPath_.begin(),
                                    keyPath_.begin() + (length > name_.Length() ? length - cut : length));
  Windows::RegistryKey parent;
  const auto widePath = WindowsPlatform::MakeWideText(parentPath);
  if (Windows::TryOpenRegistryKey(root_, widePath.begin(), parent, win32::KEY_SET_VALUE) !=
      win32::ERROR_SUCCESS) {
    return false;
  }
  const auto wideName = WindowsPlatform::MakeWideText(name_);
  // RegDeleteKeyW removes the key together with its values but refuses a key that has subkeys; the
  // state changes only after success.
  if (!DeletedOrMissing(win32::RegDeleteKeyW(parent.Get(), wideName.begin()))) return false;
  keyState_ = kAbsent;
  return true;
}
