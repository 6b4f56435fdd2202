/*
 * Answers SHGetFolderPathW for three folder ids with XDG and home directories. The path comes from
 * an environment variable or is built below the home directory, is converted to UTF-16 and checked
 * for length, and only then is the folder created or verified. The caller's buffer is written
 * last, so a failing call leaves it untouched.
 */
#include "platform/win32/special_folder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/errno_map.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/hresult.h"
#include "platform/win32/utf_codec.h"

namespace win32 {
namespace {

// The variable's value when it is an absolute path.
bool AbsoluteFromEnvironment(const char* variable, std::string& out) {
  const char* value = std::getenv(variable);
  // A relative value counts as unset, since its meaning would change with the working directory.
  if (value == nullptr || value[0] != '/') return false;
  out = value;
  return true;
}

bool HomeDirectory(std::string& out) {
  if (AbsoluteFromEnvironment("HOME", out)) return true;
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* found = nullptr;
  // getpwuid_r also returns 0 when the user has no entry; found is null then, so both are tested.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return false;
  }
  // pw_dir points into buffer, so the text must be copied before the function returns.
  out = found->pw_dir;
  return true;
}

// Creates the directory and any missing parents; 0 or an errno.
int CreateDirectories(const std::string& path) {
  // The search starts at 1 to pass over the root slash. For /a/b the parts are /a and then /a/b,
  // where slash is npos and substr takes the whole path.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    // EEXIST is accepted even when a plain file has that name, so the caller checks the final path
    // with IsDirectory.
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return 0;
  }
}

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
  // The flag bits share the integer with the folder id and must be removed before the switch.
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
    // A variable's value is used as it stands; the suffix is added only to the home directory.
    if (variable == nullptr || !AbsoluteFromEnvironment(variable, folderPath)) {
      if (!HomeDirectory(folderPath)) return E_FAIL;
      folderPath += belowHome;
    }

    std::u16string wide;
    if (!Utf8ToUtf16(folderPath.data(), folderPath.size(), wide)) {
      return HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION);
    }
    // The path and its terminator must fit in MAX_PATH units, the size the caller's buffer must
    // have. With 260 the longest path is 259 units. The test precedes creation, so a refused path
    // leaves no directories behind.
    if (wide.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);

    HRESULT result = S_OK;
    if (create) {
      int error = CreateDirectories(folderPath);
      // A file standing where the folder should be makes no folder.
      if (error == 0 && !IsDirectory(folderPath)) error = EEXIST;
      if (error != 0) {
        return HRESULT_FROM_WIN32(
            ErrorFromErrno(error, ErrnoContext::CreateDirectory, folderPath.c_str()));
      }
    } else if (verify && !IsDirectory(folderPath)) {
      // A missing folder is no failure here: the path is still delivered, with S_FALSE to tell the
      // caller.
      result = S_FALSE;
    }
    wide.copy(path, wide.size());
    // copy writes no terminator, so it is added separately.
    path[wide.size()] = 0;
    return result;
  } catch (const std::bad_alloc&) {
    return HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY);
  }
}

}  // namespace win32
