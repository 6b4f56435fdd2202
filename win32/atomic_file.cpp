#include "win32/atomic_file.h"

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/descriptor_io.h"
#include "win32/fault_injection.h"
#include "win32/file_attributes.h"
#include "win32/file_handle.h"
#include "win32/share_modes.h"
#include "win32/system_path.h"
#include "win32/win32_result.h"

namespace win32 {
namespace {

// The temporary file's name: hidden, beside the target, recognisable by the
// target's name where that is short enough.
std::string TemporaryTemplate(const std::string& target) {
  const std::string directory = ParentOfSystemPath(target);
  const std::size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::string stem = name.size() <= 200 ? name : std::string("replace");
  return (directory == "/" ? std::string("/") : directory + "/") + "." + stem + ".XXXXXX";
}

}  // namespace

BOOL ReplaceWholeFileAtSystemPath(std::string target, const void* data, std::size_t size) {
  if (data == nullptr && size != 0) return Fail(ERROR_INVALID_PARAMETER);
  while (target.size() > 1 && target.back() == '/') target.pop_back();

  struct stat info;
  if (::lstat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode) || IsReadOnlyFileMode(info.st_mode)) {
      return Fail(ERROR_ACCESS_DENIED);
    }
    const DWORD verdict = CheckShare(
        IdentityOfFile(info), ShareRightsOfAccess(GENERIC_READ | GENERIC_WRITE), FILE_SHARE_READ);
    if (verdict != ERROR_SUCCESS) return Fail(verdict);
  } else if (errno != ENOENT) {
    return FailErrno(errno, ErrnoContext::CreateFile, target.c_str());
  } else {
    const std::string directory = ParentOfSystemPath(target);
    if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      return Fail(ERROR_PATH_NOT_FOUND);
    }
  }

  const std::string pattern = TemporaryTemplate(target);
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return FailErrno(errno, ErrnoContext::CreateFile, pattern.c_str());
  const std::string temporary(name.data());
  std::size_t written = 0;
  int error = WriteFully(fd, data, size, written);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) {
    error = TakeFault(FaultPoint::Rename);
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  }
  if (error != 0) {
    ::unlink(temporary.c_str());
    return FailErrno(error, ErrnoContext::CreateFile, target.c_str());
  }
  const int directory =
      ::open(ParentOfSystemPath(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return TRUE;
}

BOOL ReplaceWholeFileW(LPCWSTR path, const void* data, std::size_t size) noexcept {
  return FailOnException(FALSE, [&] {
    if (data == nullptr && size != 0) return Fail(ERROR_INVALID_PARAMETER);
    std::string target;
    if (!ToSystemPath(path, target)) return FALSE;
    return ReplaceWholeFileAtSystemPath(std::move(target), data, size);
  });
}

}  // namespace win32
