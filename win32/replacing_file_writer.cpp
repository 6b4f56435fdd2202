#include "win32/replacing_file_writer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/console.h"
#include "win32/descriptor_io.h"
#include "win32/fault_injection.h"
#include "win32/system_path.h"
#include "win32/win32_result.h"

namespace win32 {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on a path's links

// The path a chain of symbolic links ends at; the path itself when it is no
// link or nothing is there. 0 or the errno (ELOOP for a cycle). `magic` is
// set when the chain passes through /proc (/dev/stdout, /dev/fd/N): such a
// link names an open file rather than a path, so the file must be written
// where it is, not replaced.
int FollowLinks(std::string path, std::string& resolved, bool& magic) {
  magic = false;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    if (path.rfind("/proc/", 0) == 0) magic = true;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      resolved = std::move(path);
      return 0;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    link.resize(static_cast<std::size_t>(n));
    if (!link.empty() && link.front() == '/') {
      path = std::move(link);
    } else {
      const std::string directory = ParentOfSystemPath(path);
      path = (directory == "/" ? std::string("/") : directory + "/") + link;
    }
  }
  return ELOOP;
}

// A fresh hidden name beside the target.
std::string TemporaryName(const std::string& target) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  const std::string directory = ParentOfSystemPath(target);
  const std::size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::string stem = name.size() <= 200 ? name : std::string("replace");
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  std::uint64_t bits = random();
  for (int i = 0; i < 8; ++i, bits /= 36) suffix += kLetters[bits % 36];
  return (directory == "/" ? std::string("/") : directory + "/") + "." + stem + "." + suffix;
}

// The temporary files of the open writers, which a control event that ends
// the process (Ctrl+C, SIGTERM, SIGHUP) removes, as a failure would.
struct LiveTemporaries {
  std::mutex mutex;
  std::vector<std::string> names;
  bool hooked = false;
  bool ending = false;  // the process is being ended: nothing new may stay
};

LiveTemporaries& Live() {
  static LiveTemporaries* live = new LiveTemporaries();  // used by the exit hook
  return *live;
}

void RemoveLiveTemporaries() {
  LiveTemporaries& live = Live();
  std::lock_guard<std::mutex> lock(live.mutex);
  live.ending = true;
  for (const std::string& name : live.names) ::unlink(name.c_str());
}

// Registers a temporary file that was just made; one made while the
// process is being ended is removed at once. Without memory to note it, the
// file is only removed by the writer itself.
void TrackTemporary(const std::string& name) noexcept {
  LiveTemporaries& live = Live();
  std::lock_guard<std::mutex> lock(live.mutex);
  if (live.ending) {
    ::unlink(name.c_str());
    return;
  }
  if (!live.hooked) live.hooked = AddControlExitHook(RemoveLiveTemporaries) != FALSE;
  try {
    live.names.push_back(name);
  } catch (const std::bad_alloc&) {
  }
}

void ForgetTemporary(const std::string& name) {
  LiveTemporaries& live = Live();
  std::lock_guard<std::mutex> lock(live.mutex);
  const auto found = std::find(live.names.begin(), live.names.end(), name);
  if (found != live.names.end()) live.names.erase(found);
}

}  // namespace

ReplacingFileWriter::~ReplacingFileWriter() { Abandon(); }

BOOL ReplacingFileWriter::Open(LPCWSTR path) noexcept {
  return FailOnException(FALSE, [&] {
    std::string target;
    if (!ToSystemPath(path, target)) return FALSE;
    return OpenAtSystemPath(target);
  });
}

BOOL ReplacingFileWriter::OpenAtSystemPath(const std::string& path) noexcept {
  Abandon();
  return FailOnException(FALSE, [&] {
    std::string target = path;
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    bool magic = false;
    if (const int error = FollowLinks(target, target, magic)) {
      return FailErrno(error, ErrnoContext::CreateFile, path.c_str());
    }
    if (magic) target = path;  // the open file the link names, in place
    if (const int error = TakeFault(FaultPoint::CreateFile)) {
      return FailErrno(error, ErrnoContext::CreateFile, target.c_str());
    }
    struct stat info {};
    bool exists = false;
    if (::stat(target.c_str(), &info) == 0) {
      if (!S_ISREG(info.st_mode) || magic) {
        // An open file named through /proc keeps what it holds: the output
        // is added at its end, as a shell's redirection expects.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | (magic ? O_APPEND : O_TRUNC));
        if (fd < 0) return FailErrno(errno, ErrnoContext::CreateFile, target.c_str());
        fd_ = fd;
        inPlace_ = true;
        target_ = std::move(target);
        return TRUE;
      }
      if (::access(target.c_str(), W_OK) != 0) return Fail(ERROR_ACCESS_DENIED);
      exists = true;
    } else if (errno != ENOENT) {
      return FailErrno(errno, ErrnoContext::CreateFile, target.c_str());
    } else {
      struct stat parent;
      const std::string directory = ParentOfSystemPath(target);
      if (::stat(directory.c_str(), &parent) != 0 || !S_ISDIR(parent.st_mode)) {
        return Fail(ERROR_PATH_NOT_FOUND);
      }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string temporary = TemporaryName(target);
      const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            exists ? 0600 : 0666);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return FailErrno(errno, ErrnoContext::CreateFile, temporary.c_str());
      }
      if (exists && ::fchmod(fd, info.st_mode & 07777) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return FailErrno(error, ErrnoContext::CreateFile, target.c_str());
      }
      TrackTemporary(temporary);
      fd_ = fd;
      inPlace_ = false;
      target_ = std::move(target);
      temporary_ = std::move(temporary);
      return TRUE;
    }
    return FailErrno(EEXIST, ErrnoContext::CreateFile, target.c_str());
  });
}

BOOL ReplacingFileWriter::Write(const void* data, std::size_t size) noexcept {
  if (fd_ < 0) return Fail(ERROR_INVALID_HANDLE);
  if (data == nullptr && size != 0) return Fail(ERROR_INVALID_PARAMETER);
  std::size_t written = 0;
  const int error = WriteFully(fd_, data, size, written);
  if (error != 0) return FailErrno(error, ErrnoContext::General, target_.c_str());
  return TRUE;
}

BOOL ReplacingFileWriter::Commit() noexcept {
  if (fd_ < 0) return Fail(ERROR_INVALID_HANDLE);
  // No flush to the disk: like any other program that writes the user's
  // files (a download, a copy), the file is left to the page cache, which a
  // large download would otherwise have to wait for at the disk's speed.
  // The rename alone makes the replacement whole for every reader.
  int error = 0;
  if (::close(fd_) != 0) error = errno;
  fd_ = -1;
  if (!inPlace_ && error == 0) {
    error = TakeFault(FaultPoint::Rename);
    if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
    if (error == 0) {
      ForgetTemporary(temporary_);
      temporary_.clear();
    }
  }
  if (error != 0) {
    Abandon();
    return FailErrno(error, ErrnoContext::General, target_.c_str());
  }
  return TRUE;
}

void ReplacingFileWriter::Abandon() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    ForgetTemporary(temporary_);
  }
  temporary_.clear();
}

}  // namespace win32
