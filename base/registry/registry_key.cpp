/*
 * Keeps an open key handle under a single owner and builds opening, creating and testing keys on
 * top of it. Move assignment and destruction go through Reset, which absorbs a failing close,
 * while Close reports it. The open and create functions hand a handle to the owner only after
 * success, and the throwing and testing forms both rest on TryOpenRegistryKey.
 */
#include "base/registry/registry_key.h"

#include "base/errors/windows_error.h"
#include "win32/error_codes.h"

namespace Windows {

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
  // Release empties the other owner before this one takes the handle, so two owners never hold,
  // and later close, the same one.
  if (this != &other) Reset(other.Release());
  return *this;
}

RegistryKey::~RegistryKey() { Reset(); }

void RegistryKey::Reset(win32::HKEY key) noexcept {
  const win32::HKEY old = key_;
  key_ = key;
  // Resetting to the handle already held must not close it, or the owner would be left with a dead
  // handle.
  if (old != nullptr && old != key) win32::RegCloseKey(old);
}

win32::HKEY RegistryKey::Release() noexcept {
  const win32::HKEY key = key_;
  key_ = nullptr;
  return key;
}

void RegistryKey::Close() {
  // The owner is emptied before the close, so when the close throws, the destructor does not close
  // the handle a second time.
  const win32::HKEY key = Release();
  if (key == nullptr) return;
  ThrowIfError(static_cast<win32::DWORD>(win32::RegCloseKey(key)));
}

win32::DWORD TryOpenRegistryKey(win32::HKEY root, const char16_t* subkey, RegistryKey& key,
                                win32::REGSAM access) {
  win32::HKEY opened = nullptr;
  const auto status =
      static_cast<win32::DWORD>(win32::RegOpenKeyExW(root, subkey, 0, access, &opened));
  if (status == win32::ERROR_SUCCESS) key.Reset(opened);
  return status;
}

RegistryKey OpenRegistryKey(win32::HKEY root, const char16_t* subkey, win32::REGSAM access) {
  RegistryKey key;
  ThrowIfError(TryOpenRegistryKey(root, subkey, key, access));
  return key;
}

win32::DWORD CreateRegistryKey(win32::HKEY root, const char16_t* subkey, RegistryKey& key,
                               win32::DWORD options, win32::REGSAM access,
                               const win32::SECURITY_ATTRIBUTES* attributes) {
  win32::HKEY created = nullptr;
  const auto status = static_cast<win32::DWORD>(win32::RegCreateKeyExW(
      root, subkey, 0, nullptr, options, access, attributes, &created, nullptr));
  if (status == win32::ERROR_SUCCESS) key.Reset(created);
  return status;
}

bool RegistryKeyExists(win32::HKEY root, const char16_t* subkey, win32::REGSAM access) {
  RegistryKey key;
  // Any failure counts as absent, so a key that exists but refuses this access also gives false.
  return TryOpenRegistryKey(root, subkey, key, access) == win32::ERROR_SUCCESS;
}

}  // namespace Windows
