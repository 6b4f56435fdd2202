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
#include "win32/own_descriptor.h"
#include "win32/same_file.h"
#include "win32/scoped_descriptor.h"
#include "win32/sibling_temporary.h"
#include "win32/system_path.h"
#include "win32/win32_result.h"

namespace win32 {
namespace {

// Whether a chmod's errno says the file system sets no modes at all, as
// opposed to a failure of this one file.
bool ModesRefused(int error) { return error == EPERM || error == ENOSYS || error == EOPNOTSUPP; }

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

// A copy of the descriptor of this process that the path names, when it
// holds the file found (`found`, by fstat) open for writing; else -1, and
// the file is to be opened as any other (a descriptor open for reading only
// cannot take the output).
int CopyOfOwnDescriptor(const std::string& path, const struct stat& found) {
  const int own = OwnDescriptorNamed(path);
  if (own < 0) return -1;
  struct stat held {};
  const int flags = ::fcntl(own, F_GETFL);
  if (flags == -1 || (flags & O_ACCMODE) == O_RDONLY || (flags & O_PATH) != 0 ||
      ::fstat(own, &held) != 0 || !SameFile(held, found)) {
    return -1;
  }
  return ::fcntl(own, F_DUPFD_CLOEXEC, 0);
}

// The most symbolic links followed for one path, as the kernel allows.
constexpr int kMaxLinks = 40;

// Where the new file for a path at which the kernel found nothing goes: the
// folder, held open in `folder`, and the name in it. That is the path itself
// when nothing is there; else, when a symbolic link is, the missing file at
// the end of its dangling chain. The program follows these links itself, so
// each is read through a descriptor of the link and under the kernel's rule
// for links in shared folders (followed_link.h): a link another user planted
// in /tmp is refused (EACCES) whenever it is found. Each link's text is read
// from the folder where the link lies, through that folder's descriptor, so
// no folder is found again by a path. The folders a text names on its way to
// the last name are found by the kernel, which applies its rule for shared
// folders only to a link that ends a path, never to one used as a folder. An
// entry that is no link where the chain ends was made meanwhile: it is the
// end too, replaced as a missing file would be. 0 or the errno (EISDIR when
// the last entry can only be a directory, ELOOP after too many links).
int WhereTheNewFileGoes(const std::string& path, ScopedDescriptor& folder, std::string& name) {
  ScopedDescriptor linkFolder;  // where the link read last lies
  std::string next = path;
  for (int links = 0;; ++links) {
    const int from = links == 0 ? AT_FDCWD : linkFolder.Get();
    ScopedDescriptor here(
        ::openat(from, ParentOfSystemPath(next).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (here.Get() < 0) return errno;
    const std::size_t slash = next.rfind('/');
    name = slash == std::string::npos ? next : next.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return EISDIR;
    bool isLink = false;
    std::string text;
    if (const int error = ReadLinkInFolder(here.Get(), name, isLink, text)) return error;
    if (!isLink) {
      folder.Reset(here.Release());
      return 0;
    }
    if (links == kMaxLinks) return ELOOP;
    linkFolder.Reset(here.Release());
    next = std::move(text);
  }
}

// The folder that holds the regular file open as `file`, held open in
// `folder`, and the file's name in it. The kernel tells the file's path; the
// folder found by it must hold the file under that name, checked through the
// folder's descriptor, so that a file removed meanwhile (whose path the
// kernel gives as "... (deleted)") or moved is never taken for another. 0,
// ENOENT when the file no longer has that name, or the errno.
int FolderHolding(int file, ScopedDescriptor& folder, std::string& name) {
  std::string path;
  if (const int error = DescriptorPath(file, path)) return error;
  const std::size_t slash = path.rfind('/');
  name = path.substr(slash + 1);
  folder.Reset(::open(slash == 0 ? "/" : path.substr(0, slash).c_str(),
                      O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() < 0) return errno;
  struct stat named {};
  struct stat opened {};
  if (::fstatat(folder.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (::fstat(file, &opened) != 0) return errno;
  return opened.st_nlink != 0 && SameFile(opened, named) ? 0 : ENOENT;
}

// A failure of a call in the folder where the new file goes: a folder that
// was removed meanwhile is missing, as it would be for a path.
BOOL FailInFolder(int error) {
  if (error == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
  return FailErrno(error, ErrnoContext::CreateFile);
}

// The temporary files of the open writers, which a control event that ends
// the process (Ctrl+C, Ctrl+\, SIGTERM, SIGHUP) removes, as a failure would.
struct LiveTemporary {
  int folder;  // held open by its writer for as long as it is noted here
  std::string name;
};

struct LiveTemporaries {
  std::mutex mutex;
  std::vector<LiveTemporary> files;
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
  for (const LiveTemporary& file : live.files) ::unlinkat(file.folder, file.name.c_str(), 0);
}

// Makes a file in the folder through `make` (a descriptor and the file's
// name, or -1 with an errno) and notes it for the exit hook, which is put in place first. The
// file is made and noted under the lock that the hook takes, so that a
// signal, whenever it comes, finds every such file that exists. While the
// process is being ended nothing is made (EINTR). Without memory to note it,
// the file is removed again (ENOMEM).
template <class Make>
int MakeTracked(Make make, int folder, std::string& name, int& error) {
  LiveTemporaries& live = Live();
  std::lock_guard<std::mutex> lock(live.mutex);
  if (!live.hooked) live.hooked = AddControlExitHook(RemoveLiveTemporaries) != FALSE;
  if (live.ending) {
    error = EINTR;
    return -1;
  }
  const int fd = make(name, error);
  if (fd < 0) return -1;
  try {
    live.files.push_back({folder, name});
  } catch (const std::bad_alloc&) {
    ::close(fd);
    ::unlinkat(folder, name.c_str(), 0);
    error = ENOMEM;
    return -1;
  }
  return fd;
}

void ForgetTemporary(int folder, const std::string& name) {
  LiveTemporaries& live = Live();
  std::lock_guard<std::mutex> lock(live.mutex);
  const auto found = std::find_if(live.files.begin(), live.files.end(),
                                  [&](const LiveTemporary& file) {
                                    return file.folder == folder && file.name == name;
                                  });
  if (found != live.files.end()) live.files.erase(found);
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
    // owner, when the link ends the path. All that follows works from what
    // it found.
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
      // A device, a pipe, or an open file named through /proc. One of this
      // process's own descriptors is written through (a copy of it), so
      // that what is written there and what the program writes to that
      // descriptor itself land in the order written, at the one offset they
      // share. Anything else is opened again through the descriptor; an open
      // file keeps what it holds: the output is added at its end, as a
      // shell's redirection expects.
      int fd = openFile ? CopyOfOwnDescriptor(name, info) : -1;
      if (fd < 0) {
        fd = ::open(DescriptorLink(found.Get()).c_str(),
                    O_WRONLY | O_CLOEXEC | (openFile ? O_APPEND : O_TRUNC));
      }
      if (fd < 0) return FailErrno(errno, ErrnoContext::CreateFile, name.c_str());
      fd_ = fd;
      inPlace_ = true;
      return TRUE;
    }
    RunFaultAction(FaultPoint::TargetFound);
    ScopedDescriptor folder;
    std::string entry;
    if (const int error = FolderHolding(found.Get(), folder, entry)) {
      // Removed since the kernel found it: a new file of the name given.
      if (error == ENOENT) return OpenWhereNothingIs(name);
      return FailErrno(error, ErrnoContext::CreateFile, name.c_str());
    }
    if (::access(DescriptorLink(found.Get()).c_str(), W_OK) != 0) return Fail(ERROR_ACCESS_DENIED);
    return StartReplacing(folder.Release(), std::move(entry), true, info.st_mode);
  });
}

BOOL ReplacingFileWriter::OpenWhereNothingIs(const std::string& path) {
  // Nothing is made where the new file goes before Commit's rename puts the
  // new contents there: a failure or a signal removes the temporary file
  // alone, never a file that another process made at that path meanwhile.
  ScopedDescriptor folder;
  std::string name;
  if (const int error = WhereTheNewFileGoes(path, folder, name)) {
    if (error == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
    return FailErrno(error, ErrnoContext::CreateFile, path.c_str());
  }
  RunFaultAction(FaultPoint::TargetFound);
  return StartReplacing(folder.Release(), std::move(name), false, 0);
}

BOOL ReplacingFileWriter::StartReplacing(int folder, std::string name, bool exists,
                                         unsigned mode) {
  // From here to the commit the folder is used through this descriptor
  // alone: one removed meanwhile makes every step fail.
  folder_.Reset(folder);
  name_ = std::move(name);
  // What earlier writers of this target left when they were killed.
  RemoveStaleSiblingTemporaries(folder, name_);
  const auto create = [this, folder, exists](std::string& temporary, int& error) {
    return CreateSiblingTemporary(folder, name_, exists ? 0600 : 0666, temporary, error);
  };
  std::string temporary;
  int error = 0;
  const int fd = MakeTracked(create, folder, temporary, error);
  if (fd < 0) {
    Abandon();
    return FailInFolder(error);
  }
  fd_ = fd;
  inPlace_ = false;
  temporary_ = std::move(temporary);
  // The new file takes the old one's mode. A file system that keeps no
  // modes of its own (FAT, many FUSE volumes) refuses to set one: the new
  // file then has the modes that file system gives every file.
  if (exists && ::fchmod(fd, mode & 07777) != 0 && !ModesRefused(errno)) {
    error = errno;
    Abandon();
    return FailInFolder(error);
  }
  return TRUE;
}

BOOL ReplacingFileWriter::Write(const void* data, std::size_t size) noexcept {
  if (fd_ < 0) return Fail(ERROR_INVALID_HANDLE);
  if (data == nullptr && size != 0) return Fail(ERROR_INVALID_PARAMETER);
  std::size_t written = 0;
  const int error = WriteFully(fd_, data, size, written);
  if (error != 0) return FailErrno(error);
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
    RunFaultAction(FaultPoint::Rename);
    error = TakeFault(FaultPoint::Rename);
    if (error == 0 &&
        ::renameat(folder_.Get(), temporary_.c_str(), folder_.Get(), name_.c_str()) != 0) {
      error = errno;
    }
    if (error == 0) {
      ForgetTemporary(folder_.Get(), temporary_);
      temporary_.clear();
    }
  }
  if (error != 0) {
    Abandon();
    return FailInFolder(error);
  }
  Abandon();  // closes the folder
  return TRUE;
}

void ReplacingFileWriter::Abandon() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    ::unlinkat(folder_.Get(), temporary_.c_str(), 0);
    ForgetTemporary(folder_.Get(), temporary_);
  }
  temporary_.clear();
  // Only now: the exit hook no longer names a file in this folder.
  folder_.Reset();
  name_.clear();
}

}  // namespace win32
