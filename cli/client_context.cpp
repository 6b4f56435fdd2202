#include "cli/client_context.h"

#include "core/charset_names.h"

namespace {

// Written once at start-up on the main thread, read afterwards.
std::unique_ptr<FileLocation>& ProgramDirectorySlot() {
  static std::unique_ptr<FileLocation> directory;
  return directory;
}

}  // namespace

void StoreProgramDirectory(const FileLocation& directory) {
  ProgramDirectorySlot() = std::make_unique<FileLocation>(directory);
}

const FileLocation* StoredProgramDirectory() noexcept { return ProgramDirectorySlot().get(); }

std::string DeploymentEncodingName(std::unique_ptr<FileLocation> /*masthead*/) {
  return DefaultCharsetName();
}
