#include "win32/registry_hive_file.h"

#include <atomic>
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
#include "win32/directory_with_mode.h"
#include "win32/errno_map.h"
#include "win32/error_codes.h"
#include "win32/fault_injection.h"
#include "win32/file_attributes.h"
#include "win32/last_error.h"
#include "win32/open_without_waiting.h"
#include "win32/place_ownership.h"
#include "win32/polled_flock.h"
#include "win32/registry_hive_format.h"
#include "win32/registry_read_batch.h"
#include "win32/shared_place_ownership.h"
#include "win32/state_directory.h"
#include "win32/system_path.h"

namespace win32 {
namespace {

// ThreadSanitizer does not see fences (below), so a build under it never
// changes a cached hive in place.
#if defined(__SANITIZE_THREAD__)
constexpr bool kFencesUnseen = true;
#else
constexpr bool kFencesUnseen = false;
#endif

// What tells one state of a file from another.
struct FileSignature {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  // Not part of the file's state as the cache compares it: who may have
  // put the file there.
  uid_t owner = 0;
  mode_t mode = 0;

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
  signature.owner = info.st_uid;
  signature.mode = info.st_mode;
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
  RunFaultAction(FaultPoint::HiveLookup);
  if (const int fault = TakeFault(FaultPoint::HiveLookup)) return ErrorFromErrno(fault);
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

// Whether the machine's hive file, as its signature shows it, belongs to root
// or to the user and nobody else may write it (shared_place_ownership.h); a
// missing file is an empty hive.
bool OnlyRootOrTheUserMayHavePutThere(const FileSignature& signature) {
  if (!signature.exists) return true;
  return (signature.owner == 0 || signature.owner == ::geteuid()) &&
         (signature.mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The system stamps a change of a file with a clock that advances in ticks
// (or, on file systems that keep whole seconds, by seconds), so a file
// changed twice within one tick can keep its size and times. A file that
// was modified lately is therefore read again and compared with the text it
// held when it was parsed, until its time lies safely in the past.
constexpr std::int64_t kRacySeconds = 3;

bool IsRacy(const FileSignature& signature) {
  if (!signature.exists) return false;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - signature.modified.tv_sec < kRacySeconds;
}

// A hive kept for one state of its file.
struct CachedHive {
  FileSignature signature;
  DWORD status = ERROR_SUCCESS;
  // Handed to readers as const; changed in place only by a writer that took
  // it out of the cache and holds the only reference.
  std::shared_ptr<RegistryHive> hive;
  // The file's text while a change within the same tick could go unseen
  // (see IsRacy); null once the signature alone tells.
  std::shared_ptr<const std::string> text;
  std::uint64_t lastUse = 0;
  // For a text that does not parse: the number of its first bad line.
  std::size_t badLine = 0;
};

// The cache entry for a file's text, parsed.
CachedHive ParsedHive(std::string text, const FileSignature& signature, RegistryRoot root) {
  CachedHive entry;
  entry.signature = signature;
  auto hive = std::make_shared<RegistryHive>();
  entry.status = ParseRegistryHive(text, RegistryRootName(root), *hive, &entry.badLine)
                     ? ERROR_SUCCESS
                     : ERROR_BADDB;
  if (entry.status == ERROR_SUCCESS) entry.hive = std::move(hive);
  if (IsRacy(signature)) entry.text = std::make_shared<const std::string>(std::move(text));
  return entry;
}

// The hives read or written last, by path. Tests move the hives to a new
// directory for each case, so only a few are kept.
class HiveCache {
 public:
  static HiveCache& Instance() {
    static HiveCache cache;
    return cache;
  }

  // The entry kept for the file in the state the signature describes.
  bool Find(const std::string& path, const FileSignature& signature, CachedHive& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = entries_.find(path);
    if (found == entries_.end() || !(found->second.signature == signature)) return false;
    found->second.lastUse = ++clock_;
    out = found->second;
    return true;
  }

  // Removes the entry kept for the file, whatever its state, into out.
  bool Take(const std::string& path, CachedHive& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = entries_.find(path);
    if (found == entries_.end()) return false;
    out = std::move(found->second);
    entries_.erase(found);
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
// no file, and anything but a regular file is refused (5) without waiting
// for it.
DWORD ReadFile(const std::string& path, std::string& text, FileSignature& signature) {
  const int fd = OpenRegularFileForReading(path.c_str());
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
  } else {
    signature = SignatureOf(info);
    text.clear();
    text.reserve(static_cast<std::size_t>(info.st_size));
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

// How long a writer waits for the lock: far longer than any writer holds
// it, yet a lock held for ever (by a writer that hangs) ends the wait with
// an error instead of holding the process.
constexpr std::int64_t kLockWaitNanoseconds = 30'000'000'000;

// The entry for the file at path, whose signature was just taken: kept, the
// kept one when it still describes the file (its text compared again while
// that is needed), an empty hive when there was no file, else the file read
// and parsed. stale tells whether the cache should learn the result.
DWORD CurrentEntry(const std::string& path, RegistryRoot root, const FileSignature& signature,
                   bool found, CachedHive& entry, bool& stale) {
  stale = false;
  if (found && entry.signature == signature && entry.text == nullptr) return ERROR_SUCCESS;
  if (!signature.exists) {
    stale = true;
    entry = ParsedHive(std::string(), signature, root);
    return ERROR_SUCCESS;
  }
  std::string text;
  FileSignature current;
  const DWORD status = ReadFile(path, text, current);
  if (status != ERROR_SUCCESS) return status;
  stale = true;
  if (found && current == entry.signature && entry.text != nullptr && text == *entry.text) {
    if (!IsRacy(current)) entry.text.reset();
  } else {
    entry = ParsedHive(std::move(text), current, root);
  }
  return ERROR_SUCCESS;
}

// Holds flock on the hive's lock file while it lives. Only writers take
// it; readers never do (see ReadRegistryHiveFile).
class HiveLock {
 public:
  HiveLock() = default;
  // Lets the lock go with flock's own call before the descriptor closes: a
  // child forked meanwhile, which shares the descriptor's open file, then
  // holds nothing. A child that never called Take lets go of nothing: the
  // lock is its parent's.
  ~HiveLock() {
    if (fd_ < 0) return;
    if (holder_ == ::getpid()) ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
  HiveLock(const HiveLock&) = delete;
  HiveLock& operator=(const HiveLock&) = delete;

  // Takes the lock of the hive at hivePath, waiting for it 30 seconds at
  // most (32 after that). The lock file is made when missing, and the
  // hive's directories with it when they are missing too; it is never
  // replaced. The lock counts only on the file the lock's path names once
  // it is held: one that another hand removed or replaced meanwhile is
  // given up for the one now there.
  DWORD Take(const std::string& hivePath, StateScope scope) {
    const std::string lockPath = RegistryHiveLockPath(hivePath);
    fd_ = Open(lockPath);
    if (fd_ < 0 && (errno == ENOENT || errno == ENOTDIR)) {
      const std::string directory = ParentOfSystemPath(hivePath);
      if (const int error = CreateStateDirectories(scope, directory); error != 0) {
        if (error == kModeRefused) return ERROR_NOT_SUPPORTED;
        return ErrorFromErrno(error, ErrnoContext::CreateDirectory, directory.c_str());
      }
      fd_ = Open(lockPath);
    }
    RunFaultAction(FaultPoint::HiveLock);
    for (int attempt = 0;; ++attempt) {
      if (fd_ < 0) return ErrorFromErrno(errno, ErrnoContext::General, lockPath.c_str());
      const int error = FlockWithin(fd_, LOCK_EX, kLockWaitNanoseconds);
      if (error != 0) return error == ETIMEDOUT ? ERROR_SHARING_VIOLATION : ErrorFromErrno(error);
      holder_ = ::getpid();
      struct stat named, held;
      if (::stat(lockPath.c_str(), &named) == 0 && ::fstat(fd_, &held) == 0 &&
          named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
        return ERROR_SUCCESS;
      }
      ::flock(fd_, LOCK_UN);
      ::close(fd_);
      fd_ = -1;
      if (attempt == 3) return ERROR_SHARING_VIOLATION;
      fd_ = Open(lockPath);
    }
  }

 private:
  // Opens the lock file for writing, making it when missing, 0600 whatever
  // the umask: only its owner may open it, so no other user can take the
  // lock. One that others may open (made by another program with the usual
  // modes) is narrowed to 0600 when the process may, and used as it is
  // otherwise: it is never replaced, so that every writer locks the same
  // file, and a lock another user may hold on it holds a writer up no
  // longer than the wait's limit. Anything but a regular file in its place
  // is refused (EACCES).
  static int Open(const std::string& lockPath) {
    constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    for (int attempt = 0;; ++attempt) {
      const int existing = ::open(lockPath.c_str(), kFlags);
      if (existing >= 0) {
        struct stat info;
        if (::fstat(existing, &info) == 0 && S_ISREG(info.st_mode)) {
          if ((info.st_mode & 0077) != 0) ::fchmod(existing, info.st_mode & 07700);
          return existing;
        }
        ::close(existing);
        errno = EACCES;
        return -1;
      }
      if (errno == ELOOP) errno = EACCES;  // a symbolic link in its place
      if (errno != ENOENT) return -1;
      const int fd = ::open(lockPath.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
      if (fd >= 0) {
        if (::fchmod(fd, 0600) == 0) return fd;
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
      }
      // Made by another writer between the two opens: opened as it is.
      if (errno != EEXIST || attempt == 3) return -1;
    }
  }

  int fd_ = -1;
  pid_t holder_ = 0;  // the process that took the lock
};

bool MayWrite(const std::string& path) { return ::access(path.c_str(), W_OK | X_OK) == 0; }

StateScope ScopeOf(RegistryRoot root) {
  return root == RegistryRoot::LocalMachine ? StateScope::Machine : StateScope::User;
}

// Checks that the hive may be written, takes its lock (making its
// directories when they are missing) and takes the hive as its file holds
// it now out of the cache, for this writer alone to change.
DWORD TakeForUpdate(const std::string& path, RegistryRoot root, HiveLock& lock,
                    CachedHive& out) {
  DWORD status = CheckRegistryHiveWritable(path);
  if (status == ERROR_SUCCESS) status = lock.Take(path, ScopeOf(root));
  FileSignature signature;
  if (status == ERROR_SUCCESS) status = SignatureAt(path, signature);
  if (status != ERROR_SUCCESS) return status;
  CachedHive entry;
  const bool found = HiveCache::Instance().Take(path, entry);
  bool stale = false;
  status = CurrentEntry(path, root, signature, found, entry, stale);
  if (status != ERROR_SUCCESS) return status;
  if (entry.status != ERROR_SUCCESS) {
    status = entry.status;
    HiveCache::Instance().Store(path, std::move(entry));  // a hive that does not parse
    return status;
  }
  // A reader of another thread that got the hive before it left the cache
  // may still be reading it: that reader keeps it, and this writer changes
  // a copy. The acquire fence orders this writer's changes after the
  // reads of every reader that has let go of it. (Copying always would
  // nearly double the cost of a write to a hive of a thousand settings.)
  if (entry.hive.use_count() != 1 || kFencesUnseen) {
    entry.hive = std::make_shared<RegistryHive>(*entry.hive);
  } else {
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  out = std::move(entry);
  return ERROR_SUCCESS;
}

// Writes the hive file, under its lock, and keeps the hive as the file's. A
// new machine hive is readable by every local user, a new user hive by its
// user only; an existing file keeps its mode. Temporary files of writers
// that died mid-write are removed first (by ReplaceWholeFileAtSystemPath).
// On failure the entry is not kept: its hive holds changes that its file
// does not.
DWORD WriteHive(const std::string& path, RegistryRoot root, CachedHive entry) {
  struct stat info;
  const unsigned mode = ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777
                        : root == RegistryRoot::LocalMachine ? 0644u
                                                             : 0600u;
  std::string text = FormatRegistryHive(*entry.hive, RegistryRootName(root));
  ReplacedFileStamp stamp;
  if (!ReplaceWholeFileAtSystemPath(path, text.data(), text.size(), mode, &stamp)) {
    return GetLastError();
  }
  // The hive is kept as the file's, which the rename put in place unless
  // another hand has replaced it since. Its modification time, taken from
  // the fine clock, is one that no later change of the file gets, so the
  // file's signature alone tells a later change. When the file shows
  // another time (a file system that keeps coarser times, or a change made
  // since), the text is compared before the hive is used again.
  if (::stat(path.c_str(), &info) != 0 || info.st_dev != stamp.device ||
      info.st_ino != stamp.inode) {
    return ERROR_SUCCESS;
  }
  entry.signature = SignatureOf(info);
  entry.status = ERROR_SUCCESS;
  const bool stamped = info.st_mtim.tv_sec == stamp.modifiedSeconds &&
                       info.st_mtim.tv_nsec == stamp.modifiedNanoseconds;
  entry.text = stamped ? nullptr : std::make_shared<const std::string>(std::move(text));
  HiveCache::Instance().Store(path, std::move(entry));
  return ERROR_SUCCESS;
}

// A hive changed inside a write batch: held under its lock until the batch
// ends.
struct PendingHive {
  RegistryRoot root = RegistryRoot::LocalMachine;
  std::unique_ptr<HiveLock> lock;
  CachedHive entry;
  bool changed = false;
  // A change stopped by an exception midway: the hive is not written.
  bool broken = false;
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

// UpdateRegistryHiveFile inside a write batch: the first change of a hive
// takes its lock and the hive; every change goes to the held hive, in place.
DWORD UpdateInBatch(ThreadBatch& batch, const std::string& path, RegistryRoot root,
                    const RegistryHiveChange& change) {
  auto pending = batch.hives.find(path);
  if (pending == batch.hives.end()) {
    PendingHive held;
    held.root = root;
    held.lock = std::make_unique<HiveLock>();
    const DWORD status = TakeForUpdate(path, root, *held.lock, held.entry);
    if (status != ERROR_SUCCESS) return status;
    pending = batch.hives.emplace(path, std::move(held)).first;
  }
  PendingHive& held = pending->second;
  // This thread's own readers let go of the hive before they return; one
  // that still holds it keeps what it read.
  if (held.entry.hive.use_count() != 1) {
    held.entry.hive = std::make_shared<RegistryHive>(*held.entry.hive);
  }
  bool changed = false;
  DWORD status;
  try {
    status = change(*held.entry.hive, changed);
  } catch (...) {
    held.broken = true;
    throw;
  }
  if (status == ERROR_SUCCESS && changed) held.changed = true;
  return status;
}

}  // namespace

std::string RegistryHiveLockPath(const std::string& hivePath) {
  return hivePath + ".write-lock";
}

const char* RegistryRootName(RegistryRoot root) noexcept {
  return root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

namespace {

// What is in the place of a hive's lock file: ERROR_SUCCESS for a regular
// file or nothing, ERROR_ACCESS_DENIED with link telling whether it is a
// symbolic link for anything else, or the error of a look that failed.
DWORD LookAtLockFile(const std::string& lockPath, bool& link) {
  struct stat info;
  if (::lstat(lockPath.c_str(), &info) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? ERROR_SUCCESS : ErrorFromErrno(errno);
  }
  link = S_ISLNK(info.st_mode);
  return S_ISREG(info.st_mode) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

DWORD HiveFilePath(RegistryRoot root, std::string& out, PlaceFinding& finding,
                   MachineLockFileFault* lockFault = nullptr) {
  std::string directory;
  const DWORD status = StateDirectory(ScopeOf(root), directory);
  if (status != ERROR_SUCCESS) return status;
  std::string path = directory + "/registry/" + RegistryRootName(root) + ".reg";
  // The hive, its lock file and folders are used only when nobody else may
  // have put them there: the user's must be the user's own, the machine's
  // root's or the user's (the folders from the state directory down are
  // the hive's own). Nothing another user put there is read or written.
  const std::size_t above = directory.rfind('/');
  const bool user = ScopeOf(root) == StateScope::User;
  // The machine's hive file itself is judged by the look every read takes
  // at it (MayHavePutThere), so that a read looks at it once.
  for (const std::string& entry :
       {user ? path : directory + "/registry", RegistryHiveLockPath(path)}) {
    const std::size_t length = above == 0 ? 1 : above;
    // A link in the machine lock file's place is named as the lock file,
    // not judged as where it leads.
    if (!user && entry.size() > path.size()) {
      bool link = false;
      if (const DWORD look = LookAtLockFile(entry, link); look != ERROR_SUCCESS) {
        if (lockFault != nullptr && look == ERROR_ACCESS_DENIED) {
          *lockFault = link ? MachineLockFileFault::Link : MachineLockFileFault::NotAFile;
        }
        return look;
      }
    }
    if (const int error = user ? JudgePlace(entry, length, finding)
                               : JudgeSharedPlace(entry, length, finding)) {
      return ErrorFromErrno(error, ErrnoContext::General, entry.c_str());
    }
    if (finding.fault != PlaceFault::None) return ERROR_ACCESS_DENIED;
  }
  out = std::move(path);
  return ERROR_SUCCESS;
}

}  // namespace

DWORD RegistryHiveFilePath(RegistryRoot root, std::string& out) {
  PlaceFinding finding;
  return HiveFilePath(root, out, finding);
}

DWORD JudgeUserRegistryHive(PlaceFinding& finding) {
  std::string path;
  const DWORD status = HiveFilePath(RegistryRoot::CurrentUser, path, finding);
  return status == ERROR_ACCESS_DENIED && finding.fault != PlaceFault::None ? ERROR_SUCCESS
                                                                             : status;
}

DWORD JudgeMachineRegistryHive(PlaceFinding& finding, MachineLockFileFault& lockFault,
                               std::string& path) {
  lockFault = MachineLockFileFault::None;
  std::string directory;
  const DWORD found = StateDirectory(StateScope::Machine, directory);
  if (found != ERROR_SUCCESS) return found;
  path = directory + "/registry/" + RegistryRootName(RegistryRoot::LocalMachine) + ".reg";
  std::string judged;
  const DWORD status = HiveFilePath(RegistryRoot::LocalMachine, judged, finding, &lockFault);
  if (lockFault != MachineLockFileFault::None) return ERROR_SUCCESS;
  return status == ERROR_ACCESS_DENIED && finding.fault != PlaceFault::None ? ERROR_SUCCESS
                                                                             : status;
}

DWORD JudgeMachineRegistryHiveFile(PlaceFinding& finding) {
  std::string directory;
  const DWORD status = StateDirectory(StateScope::Machine, directory);
  if (status != ERROR_SUCCESS) return status;
  const std::string path =
      directory + "/registry/" + RegistryRootName(RegistryRoot::LocalMachine) + ".reg";
  const std::size_t above = directory.rfind('/');
  if (const int error = JudgeSharedPlace(path, above == 0 ? 1 : above, finding)) {
    return ErrorFromErrno(error, ErrnoContext::General, path.c_str());
  }
  return ERROR_SUCCESS;
}

DWORD ReadRegistryHiveFile(const std::string& path, RegistryRoot root, RegistryHiveSnapshot& out,
                           std::size_t* badLine) {
  const ThreadBatch& batch = CurrentBatch();
  if (const auto pending = batch.hives.find(path); pending != batch.hives.end()) {
    out.hive = pending->second.entry.hive;
    out.lastWriteTime = FileTimeOf(pending->second.entry.signature);
    return ERROR_SUCCESS;
  }
  // Taken before the file is looked at, so that a change that ends
  // meanwhile makes a read batch look again.
  const std::uint64_t changeCount = RegistryHiveChangeCount();
  if (FindBatchedRegistryHive(path, changeCount, out)) return ERROR_SUCCESS;
  FileSignature signature;
  DWORD status = SignatureAt(path, signature);
  if (status != ERROR_SUCCESS) return status;
  if (root == RegistryRoot::LocalMachine && !OnlyRootOrTheUserMayHavePutThere(signature)) {
    return ERROR_ACCESS_DENIED;
  }
  CachedHive entry;
  const bool found = HiveCache::Instance().Find(path, signature, entry);
  bool stale = false;
  status = CurrentEntry(path, root, signature, found, entry, stale);
  if (status != ERROR_SUCCESS) return status;
  if (stale) HiveCache::Instance().Store(path, entry);
  if (entry.status != ERROR_SUCCESS) {
    if (badLine != nullptr) *badLine = entry.badLine;
    return entry.status;
  }
  out.hive = std::move(entry.hive);
  out.lastWriteTime = FileTimeOf(entry.signature);
  KeepBatchedRegistryHive(path, changeCount, out);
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
  // A hive this thread's read batch holds would make the change copy it.
  ForgetBatchedRegistryHive(path);
  ThreadBatch& batch = CurrentBatch();
  if (batch.depth > 0) return UpdateInBatch(batch, path, root, change);

  HiveLock lock;
  CachedHive entry;
  DWORD status = TakeForUpdate(path, root, lock, entry);
  if (status != ERROR_SUCCESS) return status;
  // An exception out of the change drops the hive it may have changed in
  // part; the next use reads the file.
  bool changed = false;
  status = change(*entry.hive, changed);
  if (status != ERROR_SUCCESS || !changed) {
    HiveCache::Instance().Store(path, std::move(entry));  // a change that failed changed nothing
    return status;
  }
  status = WriteHive(path, root, std::move(entry));
  NoteRegistryHiveChange();
  return status;
}

DWORD HoldRegistryHiveFile(const std::string& path, RegistryRoot root) {
  ThreadBatch& batch = CurrentBatch();
  if (batch.depth == 0) return ERROR_INVALID_FUNCTION;
  // A hive this thread's read batch holds may be older than the file.
  ForgetBatchedRegistryHive(path);
  return UpdateInBatch(batch, path, root, [](RegistryHive&, bool& changed) -> DWORD {
    changed = false;
    return ERROR_SUCCESS;
  });
}

void BeginRegistryWriteBatch() noexcept { ++CurrentBatch().depth; }

DWORD EndRegistryWriteBatch() noexcept {
  ThreadBatch& batch = CurrentBatch();
  if (batch.depth == 0 || --batch.depth > 0) return ERROR_SUCCESS;
  DWORD result = ERROR_SUCCESS;
  for (auto& [path, pending] : batch.hives) {
    DWORD status = ERROR_SUCCESS;
    try {
      if (pending.broken) {
        status = ERROR_NOT_ENOUGH_MEMORY;
      } else if (!pending.changed) {
        HiveCache::Instance().Store(path, std::move(pending.entry));
      } else {
        status = WriteHive(path, pending.root, std::move(pending.entry));
      }
    } catch (...) {
      status = ERROR_NOT_ENOUGH_MEMORY;
    }
    if (result == ERROR_SUCCESS) result = status;
  }
  batch.hives.clear();  // releases the locks
  NoteRegistryHiveChange();
  return result;
}

}  // namespace win32
