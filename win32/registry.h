// The registry functions, over one text hive file per root (see
// registry_hive_file.h for where the files live and how they are written).
//
// Two roots exist, HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER; any other
// predefined key is ERROR_INVALID_HANDLE (6). Key and value names are
// case-insensitive and keep the case they were created with; subkeys and
// values are enumerated in the order of their case-folded names. A value
// keeps its type and its bytes exactly, whatever they are. Every function
// returns its status (ERROR_SUCCESS, 0, on success) and leaves the thread's
// last error alone, as the Win32 registry functions do.
//
// Common statuses: ERROR_INVALID_HANDLE (6) for a handle that is not open;
// ERROR_KEY_DELETED (1018) when the key of an open handle no longer exists;
// ERROR_BADDB (1009) when the hive file does not parse (it is then never
// written); ERROR_ACCESS_DENIED (5) when the handle lacks the access right
// an operation needs, when the process may not read the hive file, or when
// it may not write it for a change (a file without its owner's write bit
// counts as read-only, also for root); ERROR_INVALID_PARAMETER (87) for a
// reserved pointer that is not null, a name beyond its limit (255 units for
// a key name, 16383 for a value name) or a key name holding a control
// character or an unpaired surrogate. A failed write of the hive file gives
// the Win32 code of its failure (ERROR_DISK_FULL, 112, ...) and leaves the
// file as it was.
//
// Key paths are key names joined by '\'. One trailing '\' is ignored; any
// other empty name in a path (a leading '\', "\\") is ERROR_BAD_PATHNAME (161).
//
// Not kept here: key classes (every key's class is empty), security
// descriptors and attributes (the hive file's permissions stand for them),
// volatile keys (REG_OPTION_VOLATILE is ERROR_NOT_SUPPORTED, 50) and
// registry views (KEY_WOW64_32KEY and KEY_WOW64_64KEY are ignored). A key's
// last write time is the time its hive file was last written. A handle names
// its key by path: a key that is deleted and made anew under the same name
// is the same key to the handles open on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "win32/kernel_object.h"
#include "win32/registry_value_types.h"
#include "win32/win32_types.h"

namespace win32 {

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t{0x80000003});

// Access rights of a key handle.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM READ_CONTROL = 0x00020000;
inline constexpr REGSAM WRITE_DAC = 0x00040000;
inline constexpr REGSAM WRITE_OWNER = 0x00080000;
inline constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;
inline constexpr REGSAM KEY_READ = 0x00020019;
inline constexpr REGSAM KEY_WRITE = 0x00020006;
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Options of RegCreateKeyExW and RegOpenKeyExW.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_OPTION_VOLATILE = 1;
inline constexpr DWORD REG_OPTION_OPEN_LINK = 8;

// Dispositions of RegCreateKeyExW.
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens the subkey of key (null or empty: a new handle to key itself) with
// the access asked for. ERROR_FILE_NOT_FOUND (2) when it does not exist;
// ERROR_ACCESS_DENIED (5) when the access includes a right to change the
// hive (KEY_SET_VALUE, KEY_CREATE_SUB_KEY, KEY_CREATE_LINK, DELETE,
// WRITE_DAC, WRITE_OWNER) and the process may not write the hive file;
// ERROR_INVALID_PARAMETER (87) for a null result or options other than 0 and
// REG_OPTION_OPEN_LINK. MAXIMUM_ALLOWED grants KEY_ALL_ACCESS where the hive
// may be written and KEY_READ elsewhere. *result is null on failure.
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access,
                      PHKEY result) noexcept;

// Opens the subkey as RegOpenKeyExW does, or creates it together with every
// missing key on its path (the handle key must then have KEY_CREATE_SUB_KEY,
// unless it is a root). disposition (may be null) receives
// REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY. The class and the security
// attributes are accepted and not kept. ERROR_INVALID_PARAMETER (87) for a
// null subkey or result; ERROR_NOT_SUPPORTED (50) for REG_OPTION_VOLATILE.
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                        REGSAM access, const SECURITY_ATTRIBUTES* securityAttributes, PHKEY result,
                        DWORD* disposition) noexcept;

// Closes an open handle; closing a root succeeds and does nothing.
LSTATUS RegCloseKey(HKEY key) noexcept;

// Reads the value (name null or empty: the key's default value); needs
// KEY_QUERY_VALUE. type (may be null) receives its type. Without data, *size
// (when size is not null) receives the size in bytes. With data, size must
// not be null (else 87): the bytes are copied when *size is large enough,
// else nothing is copied and the status is ERROR_MORE_DATA (234); either way
// *size becomes the value's size. ERROR_FILE_NOT_FOUND (2) for a missing
// value. No terminator is added to text that has none.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* size) noexcept;

// Writes the value (name null or empty: the default value) with the type and
// bytes given, replacing one of the same name (which keeps the case of its
// name); needs KEY_SET_VALUE. ERROR_INVALID_PARAMETER (87) for null data with
// a size other than 0.
LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size) noexcept;

// Removes the value; needs KEY_SET_VALUE. ERROR_FILE_NOT_FOUND (2) when it
// does not exist.
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) noexcept;

// Deletes the subkey (empty: key itself, which the handle must hold with
// DELETE) with its values. ERROR_ACCESS_DENIED (5) while it has subkeys and
// for a root; ERROR_FILE_NOT_FOUND (2) when it does not exist;
// ERROR_INVALID_PARAMETER (87) for a null subkey.
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) noexcept;

// Deletes the subkey with everything below it; with a null or empty subkey,
// deletes the values and subkeys of key and keeps key. A handle other than a
// root needs DELETE, KEY_ENUMERATE_SUB_KEYS and KEY_QUERY_VALUE.
// ERROR_FILE_NOT_FOUND (2) when the subkey does not exist.
LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey) noexcept;

// The name of the subkey at index (in case-folded order) with its NUL, its
// length without the NUL in *nameLength, an empty class when keyClass is
// given, and the last write time; needs KEY_ENUMERATE_SUB_KEYS.
// ERROR_NO_MORE_ITEMS (259) past the last subkey; ERROR_MORE_DATA (234),
// with the lengths left as they were, when name or class does not fit with
// its NUL; ERROR_INVALID_PARAMETER (87) for a null name or length, a class
// without its length, or a reserved pointer.
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD* reserved,
                      LPWSTR keyClass, DWORD* classLength, FILETIME* lastWriteTime) noexcept;

// The value at index (in case-folded order of the names): the name as for
// RegEnumKeyExW, then type and data as RegQueryValueExW gives them (data too
// small: ERROR_MORE_DATA with the name written and *size the value's size);
// needs KEY_QUERY_VALUE.
LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, DWORD* valueNameLength,
                      DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) noexcept;

// What the key holds; every out pointer may be null. Name lengths are in
// units without the NUL, the longest data in bytes; the class is empty and
// the security descriptor's size 0. Needs KEY_QUERY_VALUE.
LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, DWORD* classLength, DWORD* reserved,
                         DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* maxClassLength,
                         DWORD* values, DWORD* maxValueNameLength, DWORD* maxValueLength,
                         DWORD* securityDescriptorSize, FILETIME* lastWriteTime) noexcept;

// Every change is on the disk when its function returns (inside a write
// batch of registry_write_batch.h, when the batch ends), so this only checks
// that the key exists.
LSTATUS RegFlushKey(HKEY key) noexcept;

// Not a Win32 function: inside a write batch of the calling thread
// (registry_write_batch.h), takes now the lock of the hive that holds key (a
// root or an open handle) and that hive as its file holds it under the lock,
// so that what the thread reads until the batch ends is what its changes
// change: no other thread or process changes the hive meanwhile. For a
// caller whose change depends on what it reads first. The status of the
// taking (ERROR_ACCESS_DENIED for a hive the process may not write,
// ERROR_BADDB for one that does not parse, ...); ERROR_INVALID_FUNCTION (1)
// outside a batch. Nothing is changed.
LSTATUS HoldRegistryHive(HKEY key) noexcept;

// Not a Win32 function: reads the hive of a root (HKEY_LOCAL_MACHINE or
// HKEY_CURRENT_USER) as every call does, for a caller that must not go on
// without it: 0 when it reads whole or its file is missing (an empty
// hive); ERROR_BADDB when its text does not parse, with line set to the
// number of the first line that does not (1 for the first); else the Win32
// code of the failed read (ERROR_ACCESS_DENIED for a file the process may
// not read or that is no regular file, ...). path is set to the hive file's
// path whenever it is known; ERROR_INVALID_HANDLE for any other key.
LSTATUS CheckRegistryHive(HKEY root, std::string& path, std::size_t& line) noexcept;

}  // namespace win32
