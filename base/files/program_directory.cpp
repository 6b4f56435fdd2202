/*
 * Finds the folder of the running program from the path of its module file, and offers a variant
 * that reports an unknown path as false instead of throwing.
 */
#include "base/files/program_directory.h"

#include <utility>

#include "base/errors/windows_error.h"
#include "base/files/module_file_name.h"
#include "win32/error_codes.h"

namespace WindowsPlatform {

FileLocation ProgramDirectory() {
  CopiedUString<UTF8> path;
  Windows::GetModuleFileName(path, nullptr);
  return FileLocation(std::move(path)).Parent();
}

bool FindProgramDirectory(FileLocation& out) {
  try {
    // Assigned only once the lookup has succeeded, so `out` keeps its old value on false.
    out = ProgramDirectory();
    return true;
  } catch (const Windows::Error& error) {
    const win32::DWORD code = error.Code();
    if (code == win32::ERROR_FILE_NOT_FOUND || code == win32::ERROR_PATH_NOT_FOUND ||
        code == win32::ERROR_ACCESS_DENIED) {
      return false;
    }
    throw;
  }
}

}  // namespace WindowsPlatform
