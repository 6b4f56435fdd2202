#include "win32/registry_hive_file.h"

#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "win32/atomic_file.h"
#include "win32/errno_map.h"
#include "win32/error_codes.h"
#include "win32/file_attributes.h"
#include "win32/last_error.h"
#include "win32/registry_hive_format.h"
#include "win32/state_directory.h"
#include "win32/system_path.h"

namespace win32 {
namespace {

// What tells one state of a file from another.
struct FileSignature {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  friend bool operator==(const FileSignature& a, const FileSignature& b) {
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec &&
           a.changed.tv_sec == b.changed.tv_sec && a.changed.tv_nsec == b.changed.tv_nsec;
  }
};

FileSignature SignatureOf(const struct stat& info) {
  FileSignature signature;
  signature.exists = true;
  signature.device = info.st_dev;
  signature.inode = info.st_ino;
  signature.size = info.st_size;
  signature.modified = info.st_mtim;
  signature.changed = info.st_ctim;
  return signature;
}

FILETIME FileTimeOf(const FileSignature& signature) {
  if (!signature.exists) return FILETIME{};
  // 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
  constexpr std::int64_t kUnixEpoch = 116444736000000000;
  const std::int64_t ticks = kUnixEpoch + std::int64_t{signature.modified.tv_sec} * 10000000 +
                             signature.modified.tv_nsec / 100;
  const std::uint64_t value = ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks);
  return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

// The signature of the file at path: 0 with exists false when there is none.
DWORD SignatureAt(const std::string& path, FileSignature& out) {
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) {
    out = SignatureOf(info);
    return ERROR_SUCCESS;
  }
  if (errno == ENOENT || errno == ENOTDIR) {
    out = FileSignature();
    return ERROR_SUCCESS;
  }
  return ErrorFromErrno(errno);
}

// A file changed twice within the file system's timestamp granularity can
// keep its size and times; so a file that was modified lately is read again
// and compared with the text it held when it was parsed.
constexpr std::int64_t kRacySeconds = 3;

bool IsRacy(const FileSignature& signature) {
  if (!signature.exists) return false;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - signature.modified.tv_sec < kRacySeconds;
}

struct CachedHive {
  FileSignature signature;
  DWORD status = ERROR_SUCCESS;
  std::shared_ptr<const RegistryHive> hive;
  bool racy = false;
  std::string text;  // the file's text while it is racy
  std::uint64_t lastUse = 0;
};

// The cache entry for a file's text, parsed.
CachedHive ParsedHive(std::string text, const FileSignature& signature, RegistryRoot root) {
  CachedHive entry;
  entry.signature = signature;
  auto hive = std::make_shared<RegistryHive>();
  entry.status =
      ParseRegistryHive(text, RegistryRootName(root), *hive) ? ERROR_SUCCESS : ERROR_BADDB;
  if (entry.status == ERROR_SUCCESS) entry.hive = std::move(hive);
  entry.racy = IsRacy(signature);
  if (entry.racy) entry.text = std::move(text);
  return entry;
}

// The hives read last, by path. Tests move the hives to a new directory for
// each case, so only a few are kept.
class HiveCache {
 public:
  static HiveCache& Instance() {
    static HiveCache cache;
    return cache;
  }

  bool Find(const std::string& path, const FileSignature& signature, CachedHive& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = entries_.find(path);
    if (found == entries_.end() || !(found->second.signature == signature)) return false;
    found->second.lastUse = ++clock_;
    out = found->second;
    return true;
  }

  void Store(const std::string& path, CachedHive entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    entry.lastUse = ++clock_;
    entries_[path] = std::move(entry);
    if (entries_.size() > kCapacity) {
      auto oldest = entries_.begin();
      for (auto at = entries_.begin(); at != entries_.end(); ++at) {
        if (at->second.lastUse < oldest->second.lastUse) oldest = at;
      }
      entries_.erase(oldest);
    }
  }

 private:
  static constexpr std::size_t kCapacity = 8;
  std::mutex mutex_;
  std::map<std::string, CachedHive> entries_;
  std::uint64_t clock_ = 0;
};

// Reads the whole file at path with its signature; a missing file reads as
// no file.
DWORD ReadFile(const std::string& path, std::string& text, FileSignature& signature) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      signature = FileSignature();
      text.clear();
      return ERROR_SUCCESS;
    }
    return ErrorFromErrno(errno);
  }
  struct stat info;
  DWORD status = ERROR_SUCCESS;
  if (::fstat(fd, &info) != 0) {
    status = ErrorFromErrno(errno);
  } else if (!S_ISREG(info.st_mode)) {
    status = ERROR_ACCESS_DENIED;
  } else {
    signature = SignatureOf(info);
    text.clear();
    char buffer[65536];
    while (true) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        status = ErrorFromErrno(errno);
        break;
      }
      text.append(buffer, static_cast<std::size_t>(got));
    }
  }
  ::close(fd);
  return status;
}

// Holds flock on the hive's lock file while it lives.
class HiveLock {
 public:
  explicit HiveLock(const std::string& hivePath) {
    const std::string lockPath = hivePath + ".lock";
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
      status_ = ErrorFromErrno(errno, ErrnoContext::General, lockPath.c_str());
      return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        status_ = ErrorFromErrno(errno);
        return;
      }
    }
  }
  ~HiveLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  HiveLock(const HiveLock&) = delete;
  HiveLock& operator=(const HiveLock&) = delete;

  DWORD Status() const noexcept { return status_; }

 private:
  int fd_ = -1;
  DWORD status_ = ERROR_SUCCESS;
};

bool MayWrite(const std::string& path) { return ::access(path.c_str(), W_OK | X_OK) == 0; }

StateScope ScopeOf(RegistryRoot root) {
  return root == RegistryRoot::LocalMachine ? StateScope::Machine : StateScope::User;
}

// Checks that the hive may be written, makes its directories and takes its
// lock.
DWORD LockForUpdate(const std::string& path, RegistryRoot root, std::unique_ptr<HiveLock>& lock) {
  DWORD status = CheckRegistryHiveWritable(path);
  if (status != ERROR_SUCCESS) return status;
  const std::string directory = ParentOfSystemPath(path);
  if (const int error = CreateStateDirectories(ScopeOf(root), directory); error != 0) {
    return ErrorFromErrno(error, ErrnoContext::CreateDirectory, directory.c_str());
  }
  lock = std::make_unique<HiveLock>(path);
  return lock->Status();
}

// Writes the hive file, under its lock, and keeps the hive as the file's. A
// new machine hive is readable by every local user, a new user hive by its
// user only; an existing file keeps its mode. Temporary files of writers
// that died mid-write are removed first (by ReplaceWholeFileAtSystemPath).
DWORD WriteHive(const std::string& path, RegistryRoot root, std::shared_ptr<const RegistryHive> hive) {
  struct stat info;
  const unsigned mode = ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777
                        : root == RegistryRoot::LocalMachine ? 0644u
                                                             : 0600u;
  std::string text = FormatRegistryHive(*hive, RegistryRootName(root));
  if (!ReplaceWholeFileAtSystemPath(path, text.data(), text.size(), mode)) return GetLastError();
  CachedHive entry;
  if (SignatureAt(path, entry.signature) == ERROR_SUCCESS && entry.signature.exists) {
    entry.hive = std::move(hive);
    entry.racy = IsRacy(entry.signature);
    if (entry.racy) entry.text = std::move(text);
    HiveCache::Instance().Store(path, std::move(entry));
  }
  return ERROR_SUCCESS;
}

// A hive changed inside a write batch: held under its lock until the batch
// ends.
struct PendingHive {
  RegistryRoot root = RegistryRoot::LocalMachine;
  std::unique_ptr<HiveLock> lock;
  std::shared_ptr<const RegistryHive> hive;
  // The batch's own copy once it changed something; hive then points to it.
  std::shared_ptr<RegistryHive> own;
  FILETIME lastWriteTime{};
};

// The write batch of the calling thread: how many batches are open, and the
// hives they changed, by path.
struct ThreadBatch {
  int depth = 0;
  std::map<std::string, PendingHive> hives;
};

ThreadBatch& CurrentBatch() {
  thread_local ThreadBatch batch;
  return batch;
}

// The change applied to a copy of the hive; the copy replaces it when the
// change succeeded and changed something.
DWORD ApplyChange(std::shared_ptr<const RegistryHive>& hive, const RegistryHiveChange& change,
                  bool& changed) {
  RegistryHive copy = *hive;
  changed = false;
  const DWORD status = change(copy, changed);
  if (status == ERROR_SUCCESS && changed) hive = std::make_shared<const RegistryHive>(std::move(copy));
  return status;
}

// UpdateRegistryHiveFile inside a write batch: the first change of a hive
// takes its lock and reads it; every change goes to the held hive.
DWORD UpdateInBatch(ThreadBatch& batch, const std::string& path, RegistryRoot root,
                    const RegistryHiveChange& change) {
  auto pending = batch.hives.find(path);
  if (pending == batch.hives.end()) {
    PendingHive held;
    held.root = root;
    DWORD status = LockForUpdate(path, root, held.lock);
    if (status != ERROR_SUCCESS) return status;
    RegistryHiveSnapshot current;
    status = ReadRegistryHiveFile(path, root, current);
    if (status != ERROR_SUCCESS) return status;
    held.hive = std::move(current.hive);
    held.lastWriteTime = current.lastWriteTime;
    pending = batch.hives.emplace(path, std::move(held)).first;
  }
  PendingHive& held = pending->second;
  bool changed = false;
  // The batch's own copy is changed in place while no reader holds it (a
  // change that fails changes nothing); else a copy is changed.
  if (held.own != nullptr && held.own.use_count() == 2) return change(*held.own, changed);
  RegistryHive copy = *held.hive;
  const DWORD status = change(copy, changed);
  if (status == ERROR_SUCCESS && changed) {
    held.own = std::make_shared<RegistryHive>(std::move(copy));
    held.hive = held.own;
  }
  return status;
}

}  // namespace

const char* RegistryRootName(RegistryRoot root) noexcept {
  return root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

DWORD RegistryHiveFilePath(RegistryRoot root, std::string& out) {
  std::string directory;
  const DWORD status = StateDirectory(
      root == RegistryRoot::LocalMachine ? StateScope::Machine : StateScope::User, directory);
  if (status != ERROR_SUCCESS) return status;
  out = directory + "/registry/" + RegistryRootName(root) + ".reg";
  return ERROR_SUCCESS;
}

DWORD ReadRegistryHiveFile(const std::string& path, RegistryRoot root, RegistryHiveSnapshot& out) {
  const ThreadBatch& batch = CurrentBatch();
  if (const auto pending = batch.hives.find(path); pending != batch.hives.end()) {
    out.hive = pending->second.hive;
    out.lastWriteTime = pending->second.lastWriteTime;
    return ERROR_SUCCESS;
  }
  FileSignature signature;
  DWORD status = SignatureAt(path, signature);
  if (status != ERROR_SUCCESS) return status;
  CachedHive entry;
  const bool found = HiveCache::Instance().Find(path, signature, entry);
  if (!found || entry.racy) {
    std::string text;
    FileSignature current;
    status = ReadFile(path, text, current);
    if (status != ERROR_SUCCESS) return status;
    if (found && current == entry.signature && text == entry.text) {
      entry.racy = IsRacy(current);
      if (!entry.racy) entry.text.clear();
    } else {
      entry = ParsedHive(std::move(text), current, root);
    }
    HiveCache::Instance().Store(path, entry);
  }
  if (entry.status != ERROR_SUCCESS) return entry.status;
  out.hive = entry.hive;
  out.lastWriteTime = FileTimeOf(entry.signature);
  return ERROR_SUCCESS;
}

DWORD CheckRegistryHiveWritable(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) == 0) {
    const bool writable = S_ISREG(info.st_mode) && !IsReadOnlyFileMode(info.st_mode) &&
                          ::access(path.c_str(), W_OK) == 0 && MayWrite(ParentOfSystemPath(path));
    return writable ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  }
  std::string directory = ParentOfSystemPath(path);
  while (::stat(directory.c_str(), &info) != 0) {
    if (errno != ENOENT || directory == "/" || directory == ".") return ERROR_ACCESS_DENIED;
    directory = ParentOfSystemPath(directory);
  }
  return S_ISDIR(info.st_mode) && MayWrite(directory) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

DWORD UpdateRegistryHiveFile(const std::string& path, RegistryRoot root,
                             const RegistryHiveChange& change) {
  ThreadBatch& batch = CurrentBatch();
  if (batch.depth > 0) return UpdateInBatch(batch, path, root, change);

  std::unique_ptr<HiveLock> lock;
  DWORD status = LockForUpdate(path, root, lock);
  if (status != ERROR_SUCCESS) return status;
  RegistryHiveSnapshot current;
  status = ReadRegistryHiveFile(path, root, current);
  if (status != ERROR_SUCCESS) return status;
  bool changed = false;
  status = ApplyChange(current.hive, change, changed);
  if (status != ERROR_SUCCESS || !changed) return status;
  return WriteHive(path, root, std::move(current.hive));
}

void BeginRegistryWriteBatch() noexcept { ++CurrentBatch().depth; }

DWORD EndRegistryWriteBatch() noexcept {
  ThreadBatch& batch = CurrentBatch();
  if (batch.depth == 0 || --batch.depth > 0) return ERROR_SUCCESS;
  DWORD result = ERROR_SUCCESS;
  for (auto& [path, pending] : batch.hives) {
    if (pending.own == nullptr) continue;
    DWORD status;
    try {
      status = WriteHive(path, pending.root, pending.hive);
    } catch (...) {
      status = ERROR_NOT_ENOUGH_MEMORY;
    }
    if (result == ERROR_SUCCESS) result = status;
  }
  batch.hives.clear();  // releases the locks
  return result;
}

}  // namespace win32
