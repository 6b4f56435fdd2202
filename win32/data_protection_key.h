// The secret keys behind the data-protection functions: one random 32-byte
// key per scope, kept in a file and created on first use. Not a Win32
// function: the layer's own helper.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "win32/place_ownership.h"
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
// same time (that one is read instead; every maker holds the key folder's
// lock); a process killed while it makes the key leaves no other file that
// outlives the next making. The user's key and its folders are used only
// when they are the user's own (place_ownership.h). ERROR_SUCCESS, or
// ERROR_INVALID_DATA (13) for a key file that is no regular file of exactly
// 32 bytes and for a missing key not created (when create is true, with the
// file and why it is no key recorded). When create is true, every
// other failure gives its own code with its place recorded for
// LastProtectionKeyFailure: the errno of making the key's folder or file,
// writing it or reading an existing key through the error table (a full
// disk or no inode left: 112, a read-only file system: 19, a right missing:
// 5), ERROR_NOT_SUPPORTED (50) for a folder the file system will not give
// its mode, and ERROR_ACCESS_DENIED for a place of another user or one
// others may write. When create is false, those are ERROR_INVALID_DATA too:
// the blob is only left unopened.
DWORD LoadProtectionKey(ProtectionScope scope, bool create, ProtectionKey& key) noexcept;

// Judges the user's key and its folders as LoadProtectionKey does, reading
// and making nothing: ERROR_SUCCESS (also when no home is known, which the
// key's use then reports), or ERROR_ACCESS_DENIED with the place recorded
// for LastProtectionKeyFailure.
DWORD JudgeUserProtectionKeyPlace() noexcept;

// Where the calling thread's last LoadProtectionKey failed, when a folder or
// file of the key is to blame.
struct ProtectionKeyFailure {
  std::string path;          // the key's folder or file; empty when no place is to blame
  PlaceFinding place;        // its fault, when another user owns it or others may write it
  bool modeRefused = false;  // the file system will not give the folder `mode`
  unsigned mode = 0;
  std::string invalid;       // why the key file there is no key, when it is not
};
const ProtectionKeyFailure& LastProtectionKeyFailure() noexcept;

}  // namespace win32
