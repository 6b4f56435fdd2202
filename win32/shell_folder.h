// SHGetFolderPathW for the user's folders, after the XDG base directories:
// local application data is $XDG_DATA_HOME, else ~/.local/share; application
// data is $XDG_CONFIG_HOME, else ~/.config; the profile is the home
// directory. A variable that is unset, empty or not an absolute path counts
// as absent; the home directory is $HOME under the same rule, else the one
// the user database gives.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

using HWND = void*;

inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
inline constexpr int CSIDL_PROFILE = 0x0028;
inline constexpr int CSIDL_FLAG_DONT_VERIFY = 0x4000;
inline constexpr int CSIDL_FLAG_CREATE = 0x8000;
inline constexpr DWORD SHGFP_TYPE_CURRENT = 0;
inline constexpr DWORD SHGFP_TYPE_DEFAULT = 1;

// Writes the folder's path, NUL-terminated, into path (MAX_PATH units).
// S_OK; S_FALSE when the folder does not exist (the path is written all the
// same; CSIDL_FLAG_CREATE creates it, mode 0700, CSIDL_FLAG_DONT_VERIFY
// skips the check); E_INVALIDARG for another folder, a token, other flags or
// a null path; E_FAIL when no home directory is known; the HRESULT of
// ERROR_FILENAME_EXCED_RANGE for a path of MAX_PATH units or more, of
// ERROR_NO_UNICODE_TRANSLATION for one that is not UTF-8, and of the failure
// when the folder cannot be created.
HRESULT SHGetFolderPathW(HWND window, int folder, HANDLE token, DWORD flags,
                         LPWSTR path) noexcept;

}  // namespace win32
