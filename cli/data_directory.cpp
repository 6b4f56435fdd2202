#include "cli/data_directory.h"

#include "cli/environment_value.h"
#include "win32/file_attributes.h"
#include "win32/shell_folder.h"
#include "base/files/directory_creation.h"
#include "base/system/shell_folder.h"

namespace {

// The local application-data folder joined with "Quillon" and the name.
FileLocation VendorFolder(const UTextRange<UTF8>& name) {
  FileLocation folder;
  Windows::GetSpecialFolder(folder, win32::CSIDL_LOCAL_APPDATA);
  return folder.Join(UTextRange<UTF8>("Quillon")).Join(name);
}

}  // namespace

const FileLocation& CLIDataDirectory() {
  static const FileLocation directory = FindCLIDataDirectory();
  return directory;
}

FileLocation FindCLIDataDirectory() {
  CopiedUString<UTF8> named;
  if (GetEnvironmentValue(UTextRange<UTF8>("OXL_DATADIR"), named)) {
    FileLocation location(std::move(named));
    if (location.Exists()) return location;
  }
  FileLocation directory = VendorFolder(UTextRange<UTF8>("CLI"));
  WindowsPlatform::CreateDirectoryTree(directory, SecurityAttributesRef::OwnerOnly());
  return directory;
}

FileLocation ConsoleDataDirectory() { return VendorFolder(UTextRange<UTF8>("Tessary Console")); }
