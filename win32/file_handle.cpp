#include "win32/file_handle.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/descriptor_io.h"
#include "win32/fault_injection.h"
#include "win32/file_attributes.h"
#include "win32/open_without_waiting.h"
#include "win32/process_start.h"
#include "win32/share_modes.h"
#include "win32/system_path.h"
#include "win32/win32_result.h"

namespace win32 {
namespace {

// An open file: its descriptor, what the handle may do, and its share record.
class FileObject final : public KernelObject {
 public:
  FileObject() noexcept : KernelObject(Kind::File) {}
  ~FileObject() override {
    if (fd >= 0 && ownsDescriptor) ::close(fd);
  }

  // The descriptor's offset when this object knows it, else -1. Known only
  // for a disk file this layer opened itself (no other descriptor shares its
  // offset, and it is never in append mode), from the open on: every read,
  // write and seek keeps it in step, so that a seek to where the
  // offset already is needs no system call. That is the common case: the
  // file readers and writers seek to their own position before each call.
  std::int64_t KnownOffset() const noexcept { return offset_.load(std::memory_order_relaxed); }
  // From now on the offset is known, starting at `current`.
  void KeepOffset(std::int64_t current) noexcept {
    keepsOffset_ = true;
    offset_.store(current, std::memory_order_relaxed);
  }
  void SetOffset(std::int64_t offset) noexcept {
    if (keepsOffset_) offset_.store(offset, std::memory_order_relaxed);
  }
  void Advance(std::size_t bytes) noexcept {
    if (keepsOffset_ && bytes != 0) {
      offset_.fetch_add(static_cast<std::int64_t>(bytes), std::memory_order_relaxed);
    }
  }

  int fd = -1;
  bool ownsDescriptor = true;  // false: a standard stream's own descriptor, never closed here
  bool regular = false;
  bool canRead = false;
  bool canWrite = false;
  ShareRecord share;

 private:
  bool keepsOffset_ = false;
  std::atomic<std::int64_t> offset_{-1};
};

// A file object owning the open descriptor fd; on an exhausted heap the
// descriptor is closed and the result is null. Not owned, the descriptor
// is never closed by the object.
std::shared_ptr<FileObject> AdoptDescriptor(int fd, bool owned = true) noexcept {
  try {
    auto object = std::make_shared<FileObject>();
    object->fd = fd;
    object->ownsDescriptor = owned;
    return object;
  } catch (...) {
    if (owned) ::close(fd);
    return nullptr;
  }
}

// The open file behind a handle; null with ERROR_INVALID_HANDLE for a handle
// that is not open or names no file. Every file object is a FileObject, so
// its kind is enough to tell it.
std::shared_ptr<FileObject> FileOf(HANDLE handle) {
  std::shared_ptr<FileObject> object = ObjectFromHandle<FileObject>(handle, KernelObject::Kind::File);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// The open of a FIFO without a peer must not wait: the caller refuses what
// is no disk file once it is open.
int OpenDescriptor(const std::string& path, int flags, mode_t mode) {
  return OpenWithoutWaiting(path.c_str(), flags, mode);
}

HANDLE OpenFile(LPCWSTR path, DWORD access, DWORD shareMode, DWORD disposition,
                DWORD flagsAndAttributes, mode_t createMode) {
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    return FailWith(INVALID_HANDLE_VALUE, ERROR_INVALID_PARAMETER);
  }
  const DWORD rights = ShareRightsOfAccess(access);
  const bool wantRead = (rights & kShareRightRead) != 0;
  const bool wantWrite = (rights & kShareRightWrite) != 0;
  if (disposition == TRUNCATE_EXISTING && !wantWrite) {
    return FailWith(INVALID_HANDLE_VALUE, ERROR_INVALID_PARAMETER);
  }
  std::string systemPath;
  if (!ToSystemPath(path, systemPath)) return INVALID_HANDLE_VALUE;

  const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  int flags = O_RDONLY;
  if (wantWrite || truncates) flags = wantRead ? O_RDWR : O_WRONLY;
  if (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) createMode &= ~static_cast<mode_t>(0222);

  bool existed = false;
  int fd = -1;
  switch (disposition) {
    case CREATE_NEW:
      fd = OpenDescriptor(systemPath, flags | O_CREAT | O_EXCL, createMode);
      break;
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
      fd = OpenDescriptor(systemPath, flags, 0);
      existed = fd >= 0;
      break;
    default:  // CREATE_ALWAYS, OPEN_ALWAYS: create, or else open what is there
      fd = OpenDescriptor(systemPath, flags | O_CREAT | O_EXCL, createMode);
      if (fd < 0 && errno == EEXIST) {
        fd = OpenDescriptor(systemPath, flags, 0);
        existed = fd >= 0;
        // A symbolic link to a missing file, or a file removed meanwhile.
        if (fd < 0 && errno == ENOENT) fd = OpenDescriptor(systemPath, flags | O_CREAT, createMode);
      }
      break;
  }
  // The errors of the open and of what follows it, with the path for 2 or 3.
  const auto failErrno = [&systemPath](int error) {
    return FailWithErrno(INVALID_HANDLE_VALUE, error, ErrnoContext::CreateFile, systemPath.c_str());
  };
  if (fd < 0) return failErrno(errno);

  std::shared_ptr<FileObject> object = AdoptDescriptor(fd);
  if (object == nullptr) return FailWith(INVALID_HANDLE_VALUE, ERROR_NOT_ENOUGH_MEMORY);
  struct stat info;
  if (::fstat(fd, &info) != 0) return failErrno(errno);
  if (S_ISDIR(info.st_mode)) return FailWith(INVALID_HANDLE_VALUE, ERROR_ACCESS_DENIED);
  if (existed && IsReadOnlyFileMode(info.st_mode) && (wantWrite || truncates)) {
    return FailWith(INVALID_HANDLE_VALUE, ERROR_ACCESS_DENIED);
  }
  object->regular = S_ISREG(info.st_mode);
  if (object->regular) object->KeepOffset(0);  // a new descriptor is at the start
  const bool regular = object->regular;
  object->canRead = wantRead;
  object->canWrite = wantWrite;
  if (object->regular) {
    const DWORD verdict = RecordOpen(IdentityOfFile(info), rights, shareMode, object->share);
    if (verdict != ERROR_SUCCESS) {
      return FailWith(INVALID_HANDLE_VALUE, verdict);
    }
    if (existed && truncates && info.st_size != 0 && ::ftruncate(fd, 0) != 0) {
      return failErrno(errno);
    }
  }
  HANDLE handle = NewHandle(std::move(object));
  if (handle == nullptr) return INVALID_HANDLE_VALUE;
  // ERROR_ALREADY_EXISTS tells the caller that a file with contents was
  // opened (and, for CREATE_ALWAYS, emptied). A character device or a FIFO
  // has no contents and no length to cut: it is opened for writing as
  // Windows opens NUL, without it, so that callers do not try to truncate it.
  const bool reportsExisting =
      regular && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
  SetLastError(existed && reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

}  // namespace

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES /*securityAttributes*/, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE /*templateFile*/) noexcept {
  return FailOnException(INVALID_HANDLE_VALUE, [&] {
    return OpenFile(path, access, shareMode, disposition, flagsAndAttributes, 0666);
  });
}

HANDLE CreatePrivateFileW(LPCWSTR path, DWORD access, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES /*securityAttributes*/, DWORD disposition,
                          DWORD flagsAndAttributes, HANDLE /*templateFile*/) noexcept {
  return FailOnException(INVALID_HANDLE_VALUE, [&] {
    return OpenFile(path, access, shareMode, disposition, flagsAndAttributes, 0600);
  });
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* bytesRead,
              OVERLAPPED* overlapped) noexcept {
  if (bytesRead != nullptr) *bytesRead = 0;
  const std::shared_ptr<FileObject> object = FileOf(file);
  if (!object) return FALSE;
  if (overlapped != nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (!object->canRead) return Fail(ERROR_ACCESS_DENIED);
  if (size != 0 && buffer == nullptr) return Fail(ERROR_NOACCESS);
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(object->fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // An empty descriptor in non-blocking mode: hand out what came, or
        // wait for more as a blocking read would.
        if (done != 0) break;
        if (const int error = WaitUntilReadable(object->fd)) return FailErrno(error);
        continue;
      }
      const int error = errno;
      if (bytesRead != nullptr) *bytesRead = static_cast<DWORD>(done);
      return FailErrno(error);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
    object->Advance(static_cast<std::size_t>(n));
    // A pipe or device hands out what it has; only a disk file is read on.
    if (!object->regular) break;
  }
  if (bytesRead != nullptr) *bytesRead = static_cast<DWORD>(done);
  return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD size, DWORD* bytesWritten,
               OVERLAPPED* overlapped) noexcept {
  if (bytesWritten != nullptr) *bytesWritten = 0;
  const std::shared_ptr<FileObject> object = FileOf(file);
  if (!object) return FALSE;
  if (overlapped != nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (!object->canWrite) return Fail(ERROR_ACCESS_DENIED);
  if (size != 0 && buffer == nullptr) return Fail(ERROR_NOACCESS);
  std::size_t written = 0;
  const int error = WriteFully(object->fd, buffer, size, written);
  object->Advance(written);
  if (bytesWritten != nullptr) *bytesWritten = static_cast<DWORD>(written);
  if (error != 0) return FailErrno(error);
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) noexcept {
  const std::shared_ptr<FileObject> object = FileOf(file);
  if (!object) return INVALID_SET_FILE_POINTER;
  std::int64_t move = distance;
  if (distanceHigh != nullptr) {
    move = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
        static_cast<DWORD>(distance));
  }
  std::int64_t base = 0;
  if (method == FILE_CURRENT) {
    base = object->KnownOffset();
    if (base < 0) {
      const off_t current = ::lseek(object->fd, 0, SEEK_CUR);
      if (current < 0) return FailWithErrno(INVALID_SET_FILE_POINTER, errno);
      base = current;
    }
  } else if (method == FILE_END) {
    struct stat info;
    if (::fstat(object->fd, &info) != 0) return FailWithErrno(INVALID_SET_FILE_POINTER, errno);
    base = info.st_size;
  } else if (method != FILE_BEGIN) {
    return FailWith(INVALID_SET_FILE_POINTER, ERROR_INVALID_PARAMETER);
  }
  std::int64_t target = 0;
  if (__builtin_add_overflow(base, move, &target)) {
    return FailWith(INVALID_SET_FILE_POINTER, ERROR_INVALID_PARAMETER);
  }
  if (target < 0) return FailWith(INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK);
  if (distanceHigh == nullptr && target > 0xFFFFFFFF) {
    return FailWith(INVALID_SET_FILE_POINTER, ERROR_INVALID_PARAMETER);
  }
  if (object->KnownOffset() != target) {
    if (::lseek(object->fd, static_cast<off_t>(target), SEEK_SET) < 0) {
      return FailWithErrno(INVALID_SET_FILE_POINTER, errno);
    }
    object->SetOffset(target);
  }
  if (distanceHigh != nullptr) *distanceHigh = static_cast<LONG>(target >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(target);
}

BOOL SetEndOfFile(HANDLE file) noexcept {
  const std::shared_ptr<FileObject> object = FileOf(file);
  if (!object) return FALSE;
  if (!object->canWrite) return Fail(ERROR_ACCESS_DENIED);
  const off_t position = ::lseek(object->fd, 0, SEEK_CUR);
  if (position < 0) return FailErrno(errno);
  if (::ftruncate(object->fd, position) != 0) return FailErrno(errno);
  return TRUE;
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) noexcept {
  RunFaultAction(FaultPoint::FileSize);
  const std::shared_ptr<FileObject> object = FileOf(file);
  if (!object) return INVALID_FILE_SIZE;
  struct stat info;
  if (::fstat(object->fd, &info) != 0) return FailWithErrno(INVALID_FILE_SIZE, errno);
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (sizeHigh != nullptr) *sizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

DWORD GetFileType(HANDLE file) noexcept {
  const std::shared_ptr<FileObject> object = FileOf(file);
  if (!object) return FILE_TYPE_UNKNOWN;
  struct stat info;
  if (::fstat(object->fd, &info) != 0) return FailWithErrno(FILE_TYPE_UNKNOWN, errno);
  SetLastError(ERROR_SUCCESS);
  if (S_ISCHR(info.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_DISK;
}

BOOL FlushFileBuffers(HANDLE file) noexcept {
  const std::shared_ptr<FileObject> object = FileOf(file);
  if (!object) return FALSE;
  if (!object->canWrite) return Fail(ERROR_ACCESS_DENIED);
  if (::fsync(object->fd) != 0) {
    // Pipes and devices have nothing to write through.
    if ((errno == EINVAL || errno == EROFS) && !object->regular) return TRUE;
    return FailErrno(errno);
  }
  return TRUE;
}

HANDLE GetStdHandle(DWORD which) noexcept {
  int descriptor = -1;
  switch (which) {
    case STD_INPUT_HANDLE:
      descriptor = 0;
      break;
    case STD_OUTPUT_HANDLE:
      descriptor = 1;
      break;
    case STD_ERROR_HANDLE:
      descriptor = 2;
      break;
    default:
      return FailWith(INVALID_HANDLE_VALUE, ERROR_INVALID_HANDLE);
  }
  // The /dev/null that start-up put in the place of a closed stream is no
  // stream of the process.
  if (StartedWithoutStandardDescriptor(descriptor)) return nullptr;
  // The handle made last for each stream, with its object: a closed handle's
  // number may since name another object.
  struct Made {
    HANDLE handle = nullptr;
    std::weak_ptr<KernelObject> object;
  };
  static std::mutex lock;
  static Made made[3];
  std::lock_guard<std::mutex> guard(lock);
  Made& last = made[descriptor];
  if (last.handle != nullptr) {
    const std::shared_ptr<KernelObject> object = ObjectFromHandle(last.handle);
    if (object != nullptr && object == last.object.lock()) return last.handle;
  }
  last = Made();
  // A duplicate, so that closing the handle leaves the stream itself open.
  // When none can be made (the process has no descriptor left), the handle
  // uses the stream's own descriptor and never closes it: an error must
  // still reach standard error then.
  int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
  const bool borrowed = fd < 0;
  if (borrowed) {
    if (errno == EBADF) return nullptr;
    fd = descriptor;
  }
  std::shared_ptr<FileObject> object = AdoptDescriptor(fd, !borrowed);
  if (object == nullptr) return FailWith(INVALID_HANDLE_VALUE, ERROR_NOT_ENOUGH_MEMORY);
  struct stat info;
  object->regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  object->canRead = descriptor == 0;
  object->canWrite = descriptor != 0;
  const std::weak_ptr<KernelObject> weak = object;
  HANDLE handle = NewHandle(std::move(object));
  if (handle == nullptr) return INVALID_HANDLE_VALUE;
  last.handle = handle;
  last.object = weak;
  return handle;
}

int DescriptorOfHandle(HANDLE file) noexcept {
  const std::shared_ptr<FileObject> object = FileOf(file);
  return object ? object->fd : -1;
}

}  // namespace win32
