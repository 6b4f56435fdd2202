/*
 * Finds the folder from an environment variable or the home directory, converts its path to
 * UTF-16, then creates or checks it on disk. The caller's buffer is written last, so a call that
 * fails leaves it untouched.
 */
#include "win32/shell_folder.h"

#include <cerrno>
#include <string>

#include <sys/stat.h>

#include "win32/directory_with_mode.h"
#include "win32/errno_map.h"
#include "win32/error_codes.h"
#include "win32/hresult.h"
#include "win32/state_directory.h"
#include "win32/utf_codec.h"

namespace win32 {
namespace {

// Follows symbolic links, so a link to a directory counts; a failed stat counts as no directory.
bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

HRESULT SHGetFolderPathW(HWND /*window*/, int folder, HANDLE token, DWORD flags,
                         LPWSTR path) noexcept {
  if (path == nullptr || token != nullptr ||
      (flags != SHGFP_TYPE_CURRENT && flags != SHGFP_TYPE_DEFAULT)) {
    return E_INVALIDARG;
  }
  const bool create = (folder & CSIDL_FLAG_CREATE) != 0;
  const bool verify = (folder & CSIDL_FLAG_DONT_VERIFY) == 0;
  // Leaves the bare folder number for the switch: 0x801C becomes 0x001C.
  folder &= ~(CSIDL_FLAG_CREATE | CSIDL_FLAG_DONT_VERIFY);
  try {
    std::string folderPath;
    const char* variable = nullptr;
    const char* belowHome = nullptr;
    switch (folder) {
      case CSIDL_LOCAL_APPDATA:
        variable = "XDG_DATA_HOME";
        belowHome = "/.local/share";
        break;
      case CSIDL_APPDATA:
        variable = "XDG_CONFIG_HOME";
        belowHome = "/.config";
        break;
      case CSIDL_PROFILE:
        belowHome = "";
        break;
      default:
        return E_INVALIDARG;
    }
    if (variable == nullptr || !AbsolutePathFromEnvironment(variable, folderPath)) {
      if (!HomeDirectory(folderPath)) return E_FAIL;
      folderPath = BelowFolder(std::move(folderPath), belowHome);
    }

    std::u16string wide;
    if (!Utf8ToUtf16(folderPath.data(), folderPath.size(), wide)) {
      return HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION);
    }
    // MAX_PATH includes the NUL, so a path of exactly MAX_PATH units is already too long. Testing
    // here keeps a folder from being created whose path could not be returned.
    if (wide.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);

    HRESULT result = S_OK;
    // Creation takes precedence: the folder must be a directory afterwards even when
    // CSIDL_FLAG_DONT_VERIFY is given too.
    if (create) {
      int error = CreatePrivateDirectories(folderPath);
      // A file standing where the folder should be makes no folder.
      if (error == 0 && !IsDirectory(folderPath)) error = EEXIST;
      if (error == kModeRefused) return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
      if (error != 0) {
        return HRESULT_FROM_WIN32(
            ErrorFromErrno(error, ErrnoContext::CreateDirectory, folderPath.c_str()));
      }
    } else if (verify && !IsDirectory(folderPath)) {
      result = S_FALSE;
    }
    // copy adds no terminator, so the NUL is stored separately.
    wide.copy(path, wide.size());
    path[wide.size()] = 0;
    return result;
  } catch (const std::bad_alloc&) {
    return HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY);
  }
}

}  // namespace win32
