/*
 * Fetches one subkey of an open key by its index in two steps: it measures the longest name and
 * class, then enumerates into buffers of that size. The results stay in locals until both calls
 * have succeeded. The throwing form wraps the status form and turns the end of the list into
 * false, so a caller can count the index up from 0 until then.
 */
#include "base/registry/registry_subkey.h"

#include "base/errors/windows_error.h"
#include "base/registry/registry_value.h"
#include "win32/error_codes.h"

namespace Windows {

win32::DWORD TryEnumerateRegistrySubkey(win32::HKEY key, win32::DWORD index,
                                        RegistrySubkeyInfo& out) {
  win32::DWORD longestName = 0;
  win32::DWORD longestClass = 0;
  auto status = static_cast<win32::DWORD>(
      win32::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &longestName, &longestClass,
                              nullptr, nullptr, nullptr, nullptr, nullptr));
  if (status != win32::ERROR_SUCCESS) return status;

  // The measured lengths leave out the closing NUL, so a longest name of 5 units needs a buffer of
  // 6.
  std::u16string name(std::size_t{longestName} + 1, u'\0');
  std::u16string keyClass(std::size_t{longestClass} + 1, u'\0');
  auto nameLength = static_cast<win32::DWORD>(name.size());
  auto classLength = static_cast<win32::DWORD>(keyClass.size());
  win32::FILETIME lastWriteTime = out.lastWriteTime;
  status = static_cast<win32::DWORD>(win32::RegEnumKeyExW(key, index, name.data(), &nameLength,
                                                          nullptr, keyClass.data(), &classLength,
                                                          &lastWriteTime));
  if (status != win32::ERROR_SUCCESS) return status;
  // The call has replaced the capacity with the length written, so this drops the unused tail.
  name.resize(nameLength);
  keyClass.resize(classLength);
  out.name = TrimAtNul(name);
  out.keyClass = TrimAtNul(keyClass);
  out.lastWriteTime = lastWriteTime;
  return win32::ERROR_SUCCESS;
}

bool EnumerateRegistrySubkey(win32::HKEY key, win32::DWORD index, RegistrySubkeyInfo& out) {
  const win32::DWORD status = TryEnumerateRegistrySubkey(key, index, out);
  // Tested before ThrowIfError, which would otherwise make an exception of the ordinary end of the
  // list.
  if (status == win32::ERROR_NO_MORE_ITEMS) return false;
  ThrowIfError(status);
  return true;
}

}  // namespace Windows
