#include "win32/own_descriptor.h"

#include <cerrno>
#include <climits>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/followed_link.h"
#include "win32/same_file.h"
#include "win32/scoped_descriptor.h"
#include "win32/system_path.h"

namespace win32 {
namespace {

// The most symbolic links followed for one path, as the kernel allows.
constexpr int kMaxLinks = 40;

// True when the open folder is the one that lists this process's
// descriptors; a thread's own folder lists the same table.
bool IsOwnDescriptorFolder(int folder) {
  struct stat opened {};
  if (::fstat(folder, &opened) != 0) return false;
  for (const char* table : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    struct stat named {};
    if (::stat(table, &named) == 0 && SameFile(opened, named)) return true;
  }
  return false;
}

// The descriptor number an entry of that folder is named by: decimal
// digits without a leading zero, as the folder lists them; else -1.
int DescriptorNumber(const std::string& name) {
  if (name.empty() || name.size() > 10 || (name.size() > 1 && name.front() == '0')) return -1;
  long long number = 0;
  for (const char digit : name) {
    if (digit < '0' || digit > '9') return -1;
    number = number * 10 + (digit - '0');
  }
  return number <= INT_MAX ? static_cast<int>(number) : -1;
}

}  // namespace

int OwnDescriptorNamed(const std::string& path) noexcept {
  try {
    ScopedDescriptor linkFolder;  // where the link read last lies
    std::string next = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
      const int from = links == 0 ? AT_FDCWD : linkFolder.Get();
      ScopedDescriptor here(
          ::openat(from, ParentOfSystemPath(next).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (here.Get() < 0) return -1;
      const std::size_t slash = next.rfind('/');
      const std::string name = slash == std::string::npos ? next : next.substr(slash + 1);
      if (IsOwnDescriptorFolder(here.Get())) {
        // The folders held here are closed first: their numbers are no
        // descriptors the path could name.
        here.Reset();
        linkFolder.Reset();
        const int number = DescriptorNumber(name);
        return number >= 0 && ::fcntl(number, F_GETFD) != -1 ? number : -1;
      }
      std::string text;
      if (name.empty() || ReadLinkText(here.Get(), name.c_str(), text) != 0 || text.empty()) {
        return -1;
      }
      linkFolder.Reset(here.Release());
      next = std::move(text);
    }
    return -1;
  } catch (...) {
    return -1;
  }
}

}  // namespace win32
