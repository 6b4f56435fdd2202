// CryptProtectData and CryptUnprotectData: sealing bytes so that only the
// same user (or, with CRYPTPROTECT_LOCAL_MACHINE, any user of the same
// computer) can open them again. Here the seal is AES-256-GCM under the
// scope's key (data_protection_key.h); the blob holds a magic, a version, the
// scope, the nonce, the ciphertext and the tag, and the optional entropy is
// authenticated with it.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

using HWND = void*;

struct DATA_BLOB {
  DWORD cbData;
  BYTE* pbData;
};

struct CRYPTPROTECT_PROMPTSTRUCT {
  DWORD cbSize;
  DWORD dwPromptFlags;
  HWND hwndApp;
  LPCWSTR szPrompt;
};

inline constexpr DWORD CRYPTPROTECT_UI_FORBIDDEN = 0x1;
inline constexpr DWORD CRYPTPROTECT_LOCAL_MACHINE = 0x4;
inline constexpr DWORD CRYPTPROTECT_AUDIT = 0x10;
inline constexpr DWORD CRYPTPROTECT_VERIFY_PROTECTION = 0x40;

inline constexpr DWORD CRYPTPROTECT_PROMPT_ON_UNPROTECT = 0x1;
inline constexpr DWORD CRYPTPROTECT_PROMPT_ON_PROTECT = 0x2;

// Seals the input in the user's scope, or the machine's with
// CRYPTPROTECT_LOCAL_MACHINE, creating the scope's key on first use. The
// description is not kept. On success TRUE and *out a LocalAlloc'd block
// (release it with LocalFree). FALSE with the last error:
// - ERROR_INVALID_PARAMETER (87): no input or output, a non-empty blob with
//   a null pointer, a reserved pointer, flags other than the ones above, or
//   a prompt structure of the wrong size;
// - ERROR_NOT_SUPPORTED (50): a prompt was asked for (there is no UI);
// - ERROR_INVALID_DATA (13): the key is missing and cannot be created, or
//   sealing failed;
// - ERROR_NOT_ENOUGH_MEMORY (8).
BOOL CryptProtectData(const DATA_BLOB* in, LPCWSTR description, const DATA_BLOB* entropy,
                      void* reserved, CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags,
                      DATA_BLOB* out) noexcept;

// Opens a blob that CryptProtectData made, in the scope the blob names (the
// LOCAL_MACHINE flag is not needed), with the same entropy. On success TRUE,
// *out a LocalAlloc'd block with the clear bytes and, when description is
// not null, *description a LocalAlloc'd empty text. Any blob that does not
// open (not a blob, truncated, altered, another scope's or computer's key,
// other entropy, a missing key) gives FALSE with ERROR_INVALID_DATA (13);
// parameters and prompts fail as for CryptProtectData.
BOOL CryptUnprotectData(const DATA_BLOB* in, LPWSTR* description, const DATA_BLOB* entropy,
                        void* reserved, CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags,
                        DATA_BLOB* out) noexcept;

}  // namespace win32
