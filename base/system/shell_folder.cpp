/*
 * Asks the shell for a special folder's current path and stores it as a UTF-8 FileLocation.
 */
#include "base/system/shell_folder.h"

#include "base/errors/utf_conversions.h"
#include "base/errors/windows_error.h"
#include "win32/shell_folder.h"

namespace Windows {

void GetSpecialFolder(FileLocation& location, std::int32_t csidl) {
  win32::WCHAR path[win32::MAX_PATH] = {};
  ThrowIfFailed(
      win32::SHGetFolderPathW(nullptr, csidl, nullptr, win32::SHGFP_TYPE_CURRENT, path));
  // Reached only on success, so a failed lookup leaves location unchanged.
  location = FileLocation(TranscodeU16ToU8(UTextRange<UTF16>(path)));
}

}  // namespace Windows
