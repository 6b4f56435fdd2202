/*
 * Finds the program's directory as the parent of the path that GetModuleFileName gives for a null
 * module.
 */
#include "platform/windows/program_directory.h"

#include <utility>

#include "platform/windows/module_file_name.h"

namespace WindowsPlatform {

FileLocation ProgramDirectory() {
  CopiedUString<UTF8> path;
  Windows::GetModuleFileName(path, nullptr);
  return FileLocation(std::move(path)).Parent();
}

}  // namespace WindowsPlatform
