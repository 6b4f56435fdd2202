// Windows::ProtectData and Windows::UnprotectData: the data-protection calls
// with byte vectors in and out, and Windows::Error for a failure.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "win32/data_protection.h"
#include "win32/win32_types.h"

namespace Windows {

// CryptProtectData over the bytes with the optional entropy (empty: none);
// description is a NUL-terminated text or null, prompt null or a prompt
// structure, flags the CryptProtectData flags. Returns the blob. Throws
// Error with the call's code when it fails, and ERROR_ARITHMETIC_OVERFLOW
// (534) for a range of 4 GiB or more, which a blob cannot describe.
std::vector<std::uint8_t> ProtectData(std::span<const std::uint8_t> data,
                                      const win32::WCHAR* description,
                                      std::span<const std::uint8_t> entropy,
                                      win32::CRYPTPROTECT_PROMPTSTRUCT* prompt,
                                      win32::DWORD flags);

// CryptUnprotectData of a blob with the entropy it was made with. Returns
// the clear bytes; the system's copy of them is wiped before it is released.
// Throws Error as ProtectData does.
std::vector<std::uint8_t> UnprotectData(std::span<const std::uint8_t> data,
                                        std::span<const std::uint8_t> entropy,
                                        win32::CRYPTPROTECT_PROMPTSTRUCT* prompt,
                                        win32::DWORD flags);

// The same for a caller that only asks whether the bytes open: false, with
// `clear` unchanged, for bytes that are no blob this user or computer can
// open (ERROR_INVALID_DATA; nothing is thrown for them); true with the clear
// bytes in `clear` otherwise. Every other failure throws as UnprotectData
// does.
bool TryUnprotectData(std::span<const std::uint8_t> data, std::span<const std::uint8_t> entropy,
                      win32::CRYPTPROTECT_PROMPTSTRUCT* prompt, win32::DWORD flags,
                      std::vector<std::uint8_t>& clear);

// Throws UnsafeFileError naming the place when the user's key, or a folder
// on the way to it, is not the user's own (another user owns it, or others
// may write it), so that a caller can refuse before it asks for anything it
// would protect. Reads and makes nothing.
void RequireOwnProtectionKeyPlace();

// Overwrites the bytes with zeros; for buffers that held clear secrets.
void WipeBytes(std::vector<std::uint8_t>& bytes) noexcept;

}  // namespace Windows
