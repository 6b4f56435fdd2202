// Open registry keys: the owner of one key handle, and opening, creating and
// testing keys by their UTF-16 paths. The Try forms and CreateRegistryKey
// return the registry's status; the others throw Windows::Error.
#pragma once

#include "win32/kernel_object.h"
#include "win32/registry.h"
#include "win32/win32_types.h"

namespace Windows {

// Owns one open key handle, or none (null). The handle is closed when the
// owner is destroyed or given another; ownership moves, it is never copied.
class RegistryKey {
 public:
  RegistryKey() noexcept = default;
  explicit RegistryKey(win32::HKEY key) noexcept : key_(key) {}
  RegistryKey(RegistryKey&& other) noexcept : key_(other.Release()) {}
  RegistryKey& operator=(RegistryKey&& other) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  // Closes the handle; a failure is absorbed.
  ~RegistryKey();

  win32::HKEY Get() const noexcept { return key_; }
  explicit operator bool() const noexcept { return key_ != nullptr; }

  // Takes the new handle (may be null) and closes the one held before,
  // absorbing a failure.
  void Reset(win32::HKEY key = nullptr) noexcept;
  // Gives the handle up without closing it; the owner is left empty.
  win32::HKEY Release() noexcept;
  // Closes the handle now (nothing for an empty owner); a failure throws
  // Windows::Error with the status, and the owner is empty either way.
  void Close();

 private:
  win32::HKEY key_ = nullptr;
};

// RegOpenKeyExW of the subkey below root (options 0). On success key takes
// the new handle and closes its old one; on failure key is unchanged. Returns
// the status.
win32::DWORD TryOpenRegistryKey(win32::HKEY root, const char16_t* subkey, RegistryKey& key,
                                win32::REGSAM access);

// The subkey opened with the access; a failure throws Windows::Error with
// its status.
RegistryKey OpenRegistryKey(win32::HKEY root, const char16_t* subkey, win32::REGSAM access);

// RegCreateKeyExW of the subkey below root, without a class: opens the key
// or creates it with every missing key on its path. key is replaced as for
// TryOpenRegistryKey. Returns the status.
win32::DWORD CreateRegistryKey(win32::HKEY root, const char16_t* subkey, RegistryKey& key,
                               win32::DWORD options, win32::REGSAM access,
                               const win32::SECURITY_ATTRIBUTES* attributes);

// True when the subkey opens with the access; the handle is closed at once.
bool RegistryKeyExists(win32::HKEY root, const char16_t* subkey, win32::REGSAM access);

}  // namespace Windows
