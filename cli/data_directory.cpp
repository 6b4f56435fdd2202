#include "cli/data_directory.h"

#include <string>
#include <string_view>

#include "cli/cli_error.h"
#include "cli/environment_value.h"
#include "win32/file_attributes.h"
#include "win32/hresult.h"
#include "win32/shell_folder.h"
#include "win32/state_directory.h"
#include "base/errors/windows_error.h"
#include "base/files/directory_creation.h"
#include "base/files/own_place.h"
#include "base/system/shell_folder.h"

namespace {

// The local application-data folder; false when the user has no home to
// find it in (neither HOME nor the user database names one).
bool FindLocalDataFolder(FileLocation& folder) {
  try {
    Windows::GetSpecialFolder(folder, win32::CSIDL_LOCAL_APPDATA);
    return true;
  } catch (const Windows::Error& error) {
    if (error.Code() != static_cast<win32::DWORD>(win32::E_FAIL)) throw;
    return false;
  }
}

// The local application-data folder; no home is said as that.
FileLocation LocalDataFolder() {
  FileLocation folder;
  if (!FindLocalDataFolder(folder)) {
    const std::string message =
        "No home folder is known: HOME is not set to an absolute path, and the user database "
        "has no home for user id " +
        std::to_string(win32::ProcessUserId()) + ".";
    ThrowCLIError(UTextRange<UTF8>(std::string_view(message)), -1);
  }
  return folder;
}

FileLocation Vendor(const FileLocation& folder, const UTextRange<UTF8>& name) {
  return folder.Join(UTextRange<UTF8>("Quillon")).Join(name);
}

}  // namespace

const FileLocation& CLIDataDirectory() {
  static const FileLocation directory = FindCLIDataDirectory();
  return directory;
}

FileLocation FindCLIDataDirectory() {
  CopiedUString<UTF8> named;
  if (GetEnvironmentPath(UTextRange<UTF8>("OXL_DATADIR"), named)) {
    FileLocation location(std::move(named));
    if (location.Exists()) {
      WindowsPlatform::RequireOwnPlace(location, location);
      return location;
    }
  }
  const FileLocation folder = LocalDataFolder();
  FileLocation directory = Vendor(folder, UTextRange<UTF8>("CLI"));
  // Nothing is made in a place of another user; and a folder made just now
  // on a file system that keeps no modes of its own is refused as well.
  WindowsPlatform::RequireOwnPlace(directory, folder);
  WindowsPlatform::CreateDirectoryTree(directory, SecurityAttributesRef::OwnerOnly());
  WindowsPlatform::RequireOwnPlace(directory, folder);
  return directory;
}

void RequireOwnDataFile(const FileLocation& file) {
  WindowsPlatform::RequireOwnPlace(file, CLIDataDirectory());
}

bool FindConsoleDataDirectory(FileLocation& directory) {
  FileLocation folder;
  if (!FindLocalDataFolder(folder)) return false;
  directory = Vendor(folder, UTextRange<UTF8>("Tessary Console"));
  return true;
}
