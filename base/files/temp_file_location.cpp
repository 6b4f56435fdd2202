/*
 * Creates uniquely named temporary files through GetTempFileNameW and reports their locations. The
 * functions are layered: one picks a directory from a target, the next refuses an empty directory,
 * and the innermost converts the texts to UTF-16, makes the call and converts the name back to
 * UTF-8.
 */
#include "base/files/temp_file_location.h"

#include "base/errors/utf_conversions.h"
#include "base/errors/windows_error.h"
#include "base/files/file_io_error.h"
#include "base/files/file_item.h"
#include "base/files/windows_path.h"
#include "win32/temp_file_name.h"

namespace WindowsPlatform {

void MakeTempFileName(FileLocation& location, const UTextRange<UTF8>& directory,
                      const UTextRange<UTF8>& prefix) {
  const CopiedUString<UTF16> wideDirectory = MakeWideText(directory);
  const CopiedUString<UTF16> widePrefix = MakeWideText(prefix);
  win32::WCHAR name[win32::MAX_PATH] = {};
  // With 0 as the number the system picks one and creates the file, so it already exists on return
  // and is the caller's to rename or delete.
  const win32::UINT unique =
      win32::GetTempFileNameW(wideDirectory.Data(), widePrefix.Data(), 0, name);
  Windows::CheckResult(unique != 0 ? win32::TRUE : win32::FALSE);
  location = FileLocation(TranscodeU16ToU8(UTextRange<UTF16>(name)));
}

void MakeTempFileLocation(FileLocation& location, const UTextRange<UTF8>& directory,
                          const UTextRange<UTF8>& prefix) {
  if (directory.IsEmpty()) throw EmptyFileLocationError();
  MakeTempFileName(location, directory, prefix);
}

void MakeTempFileLocationNear(FileLocation& location, const FileLocation& target,
                              const UTextRange<UTF8>& prefix) {
  FileItem item;
  // A target that is not an existing directory falls through to its parent.
  if (item.Lookup(target) && item.IsDirectory()) {
    MakeTempFileLocation(location, target.TextRange(), prefix);
    return;
  }
  const FileLocation directory = target.Parent();
  MakeTempFileLocation(location, directory.TextRange(), prefix);
}

}  // namespace WindowsPlatform
