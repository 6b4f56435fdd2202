// Scratch FIPS modules directories for the tests: a fresh directory that
// VOQ_LIBPATH names, with FIPSModules/x86/ below it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fips_fixture {

inline std::filesystem::path FreshDirectory(const std::string& stem) {
  std::random_device random;
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     (stem + "-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path);
  return path;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A directory named by VOQ_LIBPATH for the life of the object.
class LibPath {
 public:
  LibPath() : root_(FreshDirectory("oxl-fips")) { ::setenv("VOQ_LIBPATH", root_.c_str(), 1); }
  ~LibPath() {
    ::unsetenv("VOQ_LIBPATH");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Modules() const { return root_ / "FIPSModules" / "x86"; }
  std::filesystem::path Configuration() const { return Modules() / "fipsmodule.cnf"; }
  // The path text as the set-up forms it.
  std::string ConfigurationText() const { return root_.string() + "/FIPSModules/x86/fipsmodule.cnf"; }

 private:
  std::filesystem::path root_;
};

}  // namespace fips_fixture
