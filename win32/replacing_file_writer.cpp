#include "win32/replacing_file_writer.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/console.h"
#include "win32/descriptor_io.h"
#include "win32/fault_injection.h"
#include "win32/followed_link.h"
#include "win32/sibling_temporary.h"
#include "win32/system_path.h"
#include "win32/win32_result.h"

namespace win32 {
namespace {

// The name of a descriptor in /proc, through which the file it holds can be
// opened again without resolving its path anew.
std::string DescriptorLink(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The path under which the kernel knows the file a descriptor holds; 0 or
// the errno (ENOENT when the file has no path, such as a pipe).
int DescriptorPath(int fd, std::string& path) {
  std::string name;
  if (const int error = ReadLinkText(AT_FDCWD, DescriptorLink(fd).c_str(), name)) return error;
  if (name.empty() || name.front() != '/') return ENOENT;
  path = std::move(name);
  return 0;
}

// True when the path reaches its file through a link of /proc that stands
// for an open file (/dev/stdout, /dev/fd/N): such a file must be written
// where it is, not replaced. The kernel tells (openat2 with
// RESOLVE_NO_MAGICLINKS refuses those links); where openat2 is missing
// (Linux before 5.6, or a filter refuses it), the usual names of such links
// count.
bool NamesAnOpenFile(const std::string& path) {
  struct open_how how = {};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
  if (fd >= 0) {
    ::close(static_cast<int>(fd));
    return false;
  }
  if (errno == ELOOP) return true;
  if (errno != ENOSYS && errno != EPERM) return false;
  return path.rfind("/proc/", 0) == 0 || path.rfind("/dev/fd/", 0) == 0 ||
         path == "/dev/stdin" || path == "/dev/stdout" || path == "/dev/stderr";
}

// Closes a descriptor when it goes out of scope.
class ScopedDescriptor {
 public:
  explicit ScopedDescriptor(int fd) noexcept : fd_(fd) {}
  ScopedDescriptor(const ScopedDescriptor&) = delete;
  ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;
  ~ScopedDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const noexcept { return fd_; }

 private:
  int fd_;
};

// The most symbolic links followed for one path, as the kernel allows.
constexpr int kMaxLinks = 40;

// Where the new file for a path at which the kernel found nothing goes: the
// path itself when nothing is there; else, when a symbolic link is, the
// missing file at the end of its dangling chain, its folder in the form the
// kernel knows it by. The program follows these links itself, so each is
// read through a descriptor of the link and under the kernel's rule for
// links in shared folders (followed_link.h): a link another user planted in
// /tmp is refused (EACCES) whenever it is found. The folders on the way are
// found by the kernel, under its own guards. An entry that is no link where
// the chain ends was made meanwhile: it is the end too, replaced as a
// missing file would be. 0 or the errno (EISDIR when the last entry can only
// be a directory, ELOOP after too many links).
int WhereTheNewFileGoes(const std::string& path, std::string& end) {
  std::string next = path;
  for (int links = 0;; ++links) {
    const ScopedDescriptor folder(
        ::open(ParentOfSystemPath(next).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) return errno;
    const std::size_t slash = next.rfind('/');
    const std::string name = slash == std::string::npos ? next : next.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return EISDIR;
    bool isLink = false;
    std::string text;
    if (const int error = ReadLinkInFolder(folder.Get(), name, isLink, text)) return error;
    if (!isLink && links == 0) {
      end = path;
      return 0;
    }
    std::string where;
    if (const int error = DescriptorPath(folder.Get(), where)) return error;
    if (where == "/") where.clear();
    if (!isLink) {
      end = where + "/" + name;
      return 0;
    }
    if (links == kMaxLinks) return ELOOP;
    // A relative link is read where it lies.
    next = text.front() == '/' ? std::move(text) : where + "/" + text;
  }
}

// The temporary files of the open writers, which a control event that ends
// the process (Ctrl+C, Ctrl+\, SIGTERM, SIGHUP) removes, as a failure would.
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

// Makes a file through `make` (a descriptor and the file's path, or -1 with
// an errno) and notes it for the exit hook, which is put in place first. The
// file is made and noted under the lock that the hook takes, so that a
// signal, whenever it comes, finds every such file that exists. While the
// process is being ended nothing is made (EINTR). Without memory to note it,
// the file is removed again (ENOMEM).
template <class Make>
int MakeTracked(Make make, std::string& path, int& error) {
  LiveTemporaries& live = Live();
  std::lock_guard<std::mutex> lock(live.mutex);
  if (!live.hooked) live.hooked = AddControlExitHook(RemoveLiveTemporaries) != FALSE;
  if (live.ending) {
    error = EINTR;
    return -1;
  }
  const int fd = make(path, error);
  if (fd < 0) return -1;
  try {
    live.names.push_back(path);
  } catch (const std::bad_alloc&) {
    ::close(fd);
    ::unlink(path.c_str());
    error = ENOMEM;
    return -1;
  }
  return fd;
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
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    if (const int error = TakeFault(FaultPoint::CreateFile)) {
      return FailErrno(error, ErrnoContext::CreateFile, name.c_str());
    }
    // The kernel follows the symbolic links, under its own guards: with
    // fs.protected_symlinks it refuses a link in a sticky world-writable
    // folder that belongs neither to this process's user nor to the folder's
    // owner. All that follows works from what it found.
    const ScopedDescriptor found(::open(name.c_str(), O_PATH | O_CLOEXEC));
    if (found.Get() < 0) {
      if (errno != ENOENT) return FailErrno(errno, ErrnoContext::CreateFile, name.c_str());
      return OpenWhereNothingIs(name);
    }
    struct stat info {};
    if (::fstat(found.Get(), &info) != 0) {
      return FailErrno(errno, ErrnoContext::CreateFile, name.c_str());
    }
    const bool openFile = S_ISREG(info.st_mode) && NamesAnOpenFile(name);
    if (!S_ISREG(info.st_mode) || openFile) {
      // A device, a pipe, or an open file named through /proc, opened again
      // through the descriptor. An open file keeps what it holds: the output
      // is added at its end, as a shell's redirection expects.
      const int fd = ::open(DescriptorLink(found.Get()).c_str(),
                            O_WRONLY | O_CLOEXEC | (openFile ? O_APPEND : O_TRUNC));
      if (fd < 0) return FailErrno(errno, ErrnoContext::CreateFile, name.c_str());
      fd_ = fd;
      inPlace_ = true;
      target_ = std::move(name);
      return TRUE;
    }
    std::string target;
    if (const int error = DescriptorPath(found.Get(), target)) {
      return FailErrno(error, ErrnoContext::CreateFile, name.c_str());
    }
    if (::access(DescriptorLink(found.Get()).c_str(), W_OK) != 0) return Fail(ERROR_ACCESS_DENIED);
    return StartReplacing(std::move(target), true, info.st_mode);
  });
}

BOOL ReplacingFileWriter::OpenWhereNothingIs(const std::string& path) {
  // Nothing is made where the new file goes before Commit's rename puts the
  // new contents there: a failure or a signal removes the temporary file
  // alone, never a file that another process made at that path meanwhile.
  std::string target;
  if (const int error = WhereTheNewFileGoes(path, target)) {
    if (error == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
    return FailErrno(error, ErrnoContext::CreateFile, path.c_str());
  }
  return StartReplacing(std::move(target), false, 0);
}

BOOL ReplacingFileWriter::StartReplacing(std::string target, bool exists, unsigned mode) {
  // What earlier writers of this target left when they were killed.
  RemoveStaleSiblingTemporaries(target);
  const auto create = [&target, exists](std::string& temporary, int& error) {
    return CreateSiblingTemporary(target, exists ? 0600 : 0666, temporary, error);
  };
  std::string temporary;
  int error = 0;
  const int fd = MakeTracked(create, temporary, error);
  if (fd < 0) {
    Abandon();
    return FailErrno(error, ErrnoContext::CreateFile,
                     temporary.empty() ? target.c_str() : temporary.c_str());
  }
  fd_ = fd;
  inPlace_ = false;
  temporary_ = std::move(temporary);
  if (exists && ::fchmod(fd, mode & 07777) != 0) {
    error = errno;
    Abandon();
    return FailErrno(error, ErrnoContext::CreateFile, target.c_str());
  }
  target_ = std::move(target);
  return TRUE;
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
  // A second descriptor keeps the temporary file locked, and so safe from
  // other writers' removal of stale ones, until its name is gone.
  const ScopedDescriptor lockHolder(inPlace_ ? -1 : ::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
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
