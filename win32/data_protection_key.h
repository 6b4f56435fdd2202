// The secret keys behind the data-protection functions: one random 32-byte
// key per scope, kept in a file and created on first use. Not a Win32
// function: the layer's own helper.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "win32/win32_types.h"

namespace win32 {

// Whose key protects a blob: the calling user's, or the computer's (any
// local user may read it).
enum class ProtectionScope : std::uint8_t { User = 1, Machine = 2 };

inline constexpr std::size_t kProtectionKeySize = 32;
using ProtectionKey = std::array<std::uint8_t, kProtectionKeySize>;

// The key file of the scope: ${XDG_CONFIG_HOME:-~/.config}/quillon/dpapi/user.key
// (0600, directories 0700) and /var/lib/quillon/dpapi/machine.key (0644,
// directories 0755). When OXL_WIN32_ROOT names a directory, <root>/user/dpapi
// and <root>/machine/dpapi instead. False when no home directory is known.
bool ProtectionKeyPath(ProtectionScope scope, std::string& out);

// Reads the scope's key. When it is missing and create is true, makes a new
// random key without ever replacing one that another process made at the
// same time (that one is read instead); a process killed while it makes the
// key leaves no other file that outlives the next making. ERROR_SUCCESS; the
// error of writing the new key's file when the disk has no room for it
// (ERROR_DISK_FULL, 112, also for a file-size limit); or ERROR_INVALID_DATA
// (13) when the key is missing and not created, cannot be created otherwise
// or read, or is not a regular file of exactly 32 bytes.
DWORD LoadProtectionKey(ProtectionScope scope, bool create, ProtectionKey& key) noexcept;

}  // namespace win32
