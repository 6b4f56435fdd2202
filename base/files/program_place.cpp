/*
 * Decides whether a file in the program's folder may be used, by finding that folder, checking
 * that the path lies in it and having the way to the file judged.
 */
#include "base/files/program_place.h"

#include "base/files/file_error_mapping.h"
#include "base/files/file_io_error.h"
#include "base/files/file_location.h"
#include "base/files/own_place.h"
#include "base/files/program_directory.h"
#include "win32/errno_map.h"
#include "win32/shared_place_ownership.h"

namespace WindowsPlatform {

bool MayUseFileBesideProgram(const std::string& path) {
  FileLocation directory;
  if (!FindProgramDirectory(directory)) return true;
  std::string folder(directory.TextRange().begin(), directory.TextRange().end());
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The closing slash keeps a sibling out: with the folder "/opt/app", the path "/opt/app2/x" does
  // not match. The root folder already ends in its slash.
  const std::string prefix = folder == "/" ? folder : folder + "/";
  if (path.compare(0, prefix.size(), prefix) != 0) return true;
  // The program's folder is the place's own; what lies above it is judged
  // as the folders above the machine's places.
  const std::size_t above = folder.rfind('/');
  win32::PlaceFinding finding;
  const FileLocation file{UTextRange<UTF8>(std::string_view(path))};
  // `above` is the length of the parent folder: 4 for "/opt/app", which leaves "/opt". For "/app"
  // the slash is at 0, and 1 is passed so that the parent is "/".
  if (const int error = win32::JudgeSharedPlace(path, above == 0 ? 1 : above, finding)) {
    ThrowFileSystemError(file, win32::ErrorFromErrno(error, win32::ErrnoContext::General,
                                                     path.c_str()));
  }
  if (finding.fault == win32::PlaceFault::None) return true;
  if (!file.Exists()) return false;
  throw RefusedPlace(finding);
}

}  // namespace WindowsPlatform
