#include "base/files/program_directory.h"

#include <utility>

#include "base/files/module_file_name.h"

namespace WindowsPlatform {

FileLocation ProgramDirectory() {
  CopiedUString<UTF8> path;
  Windows::GetModuleFileName(path, nullptr);
  return FileLocation(std::move(path)).Parent();
}

}  // namespace WindowsPlatform
