#include "win32/data_protection_key.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "win32/directory_with_mode.h"
#include "win32/errno_map.h"
#include "win32/error_codes.h"
#include "win32/fault_injection.h"
#include "win32/open_without_waiting.h"
#include "win32/place_ownership.h"
#include "win32/sibling_temporary.h"
#include "win32/state_directory.h"

namespace win32 {
namespace {

thread_local ProtectionKeyFailure lastFailure;

// What WriteKeyFile gives for a file whose mode, after the program set it,
// still lets others in (not an errno); the mode it shows is kept here.
constexpr int kModeTooWide = -2;
thread_local mode_t wideMode = 0;

// Records where and why making or reading the key failed; the code for it.
DWORD FailAt(const std::string& path, int error) {
  lastFailure.path = path;
  if (error == kModeTooWide) {
    // Said as a key others may read, which it is.
    lastFailure.place.fault = PlaceFault::OthersMayRead;
    lastFailure.place.path = path;
    lastFailure.place.owner = lastFailure.place.user = ::geteuid();
    lastFailure.place.mode = wideMode;
    return ERROR_ACCESS_DENIED;
  }
  lastFailure.modeRefused = error == kModeRefused;
  return error == kModeRefused ? ERROR_NOT_SUPPORTED : ErrorFromErrno(error, ErrnoContext::General, path.c_str());
}

// Whether a chmod's errno says the file system sets no modes at all.
bool ModesRefused(int error) { return error == EPERM || error == ENOSYS || error == EOPNOTSUPP; }

bool WriteAll(int descriptor, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    if (const int fault = TakeFault(FaultPoint::Write)) {
      errno = fault;
      return false;
    }
    const ssize_t written = ::write(descriptor, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

enum class ReadOutcome { Read, Missing, Invalid, Failed };

// The key file must be a regular file (a symbolic link is not followed, and
// anything else is refused without waiting for it) of exactly the key's
// size. Failed, with the errno in `error`, when the system could not open or
// read it; Invalid for a file that is no key.
ReadOutcome ReadKey(const std::string& path, ProtectionKey& key, int& error,
                    std::string& invalid) {
  const int descriptor = OpenRegularFileForReading(path.c_str(), O_NOFOLLOW);
  if (descriptor < 0) {
    // A file where a folder of the key should be: the key is missing, and
    // making its folder says why it cannot be made.
    if (errno == ENOENT || errno == ENOTDIR) return ReadOutcome::Missing;
    error = errno;
    // A link, a directory or a FIFO in the key's place is no key.
    if (errno == ELOOP || errno == EISDIR || errno == ENXIO || errno == EINVAL) {
      invalid = errno == ELOOP     ? "it is a symbolic link, not a key file"
                : errno == EISDIR ? "it is a folder, not a key file"
                                  : "it is no regular file";
      return ReadOutcome::Invalid;
    }
    return ReadOutcome::Failed;
  }
  struct stat info;
  ReadOutcome outcome = ReadOutcome::Invalid;
  if (::fstat(descriptor, &info) != 0) {
    error = errno;
    outcome = ReadOutcome::Failed;
  } else if (info.st_size != static_cast<off_t>(key.size())) {
    invalid = "it holds " + std::to_string(info.st_size) + " bytes, not a key of " +
              std::to_string(key.size());
  } else {
    std::size_t got = 0;
    while (got < key.size()) {
      const ssize_t n = ::read(descriptor, key.data() + got, key.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = errno;
        outcome = ReadOutcome::Failed;
      }
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got == key.size()) outcome = ReadOutcome::Read;
  }
  ::close(descriptor);
  if (outcome != ReadOutcome::Read) OPENSSL_cleanse(key.data(), key.size());
  return outcome;
}

// Gives the file its exact mode and the key's bytes, and flushes them. A
// file system that sets no modes may keep its own as long as they give no
// more than `mode` does. When a step fails, writeError is its errno.
bool WriteKeyFile(int descriptor, mode_t mode, const ProtectionKey& fresh, int& writeError) {
  const bool changed = ::fchmod(descriptor, mode) == 0;
  if (!changed && !ModesRefused(errno)) {
    writeError = errno;
    return false;
  }
  // Whether the chmod said yes or the file system sets no modes, the mode
  // the file shows is what every reader meets: it may give group and others
  // no more than `mode` does (refused: all of it).
  struct stat info;
  if (::fstat(descriptor, &info) != 0) {
    writeError = errno;
    return false;
  }
  const mode_t beyond = info.st_mode & 07777 & ~mode;
  if (changed ? (beyond & 077) != 0 : beyond != 0) {
    wideMode = info.st_mode & 07777;
    writeError = kModeTooWide;
    return false;
  }
  if (WriteAll(descriptor, fresh.data(), fresh.size()) && ::fsync(descriptor) == 0) return true;
  writeError = errno;
  return false;
}

enum class Placement { Placed, Failed, Unsupported };

// Writes the key to a file that has no name in the directory and links it
// into place: a process killed at any step leaves nothing behind. link never
// replaces an existing file, so when two processes race, the first key stays
// (success either way). Unsupported when the file system makes no unnamed
// files, or /proc cannot name the descriptor for the link. writeError as
// WriteKeyFile gives it, or the errno of a file the full disk cannot hold.
Placement PlaceUnnamed(const std::string& directory, const std::string& path, mode_t mode,
                       const ProtectionKey& fresh, int& writeError) {
  RunFaultAction(FaultPoint::KeyUnnamedFile);
  int descriptor = -1;
  if (const int fault = TakeFault(FaultPoint::KeyUnnamedFile)) {
    errno = fault;
  } else {
    descriptor = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  }
  if (descriptor < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return Placement::Unsupported;
    writeError = errno;
    return Placement::Failed;
  }
  Placement placement = Placement::Failed;
  if (WriteKeyFile(descriptor, mode, fresh, writeError)) {
    const std::string name = "/proc/self/fd/" + std::to_string(descriptor);
    if (::linkat(AT_FDCWD, name.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        errno == EEXIST) {
      placement = Placement::Placed;
    } else if (errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
      placement = Placement::Unsupported;
    } else if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
      // No hard links on this file system: the named road.
      placement = Placement::Unsupported;
    } else {
      writeError = errno;
    }
  }
  ::close(descriptor);
  return placement;
}

// Where no unnamed file can be made: the key is written to a temporary file
// of the program's form beside it, which the next making of the key sweeps
// if this process dies before the rename, and renamed into place without
// replacing a key another process made first (that one is kept). A file
// system that can neither rename without replacing nor link (FUSE exFAT)
// gets a plain rename once no key is there: every maker holds the key
// folder's lock, so none can make one meanwhile. writeError as PlaceUnnamed
// gives it.
bool PlaceNamed(const std::string& path, mode_t mode, const ProtectionKey& fresh,
                int& writeError) {
  RemoveStaleSiblingTemporaries(path);
  std::string temporary;
  int error = 0;
  const int descriptor = CreateSiblingTemporary(path, mode, temporary, error);
  if (descriptor < 0) {
    writeError = error;
    return false;
  }
  bool placed = false;
  bool renamed = false;
  if (WriteKeyFile(descriptor, mode, fresh, writeError)) {
    int fault = TakeFault(FaultPoint::KeyRename);
    if (fault == 0 && ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(),
                                  RENAME_NOREPLACE) != 0) {
      fault = errno;
    }
    if (fault == 0 || fault == EEXIST) {
      placed = true;
      renamed = fault == 0;
    } else if (fault == EINVAL || fault == ENOSYS) {
      // The file system cannot rename without replacing: link, which never
      // replaces, and remove the temporary name below.
      int linkError = TakeFault(FaultPoint::KeyLink);
      if (linkError == 0 && ::link(temporary.c_str(), path.c_str()) != 0) linkError = errno;
      placed = linkError == 0 || linkError == EEXIST;
      if (linkError == EPERM || linkError == EOPNOTSUPP || linkError == ENOSYS) {
        struct stat info;
        if (::lstat(path.c_str(), &info) == 0) {
          placed = true;  // made meanwhile by a maker of an older kind
        } else if (errno == ENOENT && ::rename(temporary.c_str(), path.c_str()) == 0) {
          placed = renamed = true;
        } else {
          writeError = errno;
        }
      } else if (!placed) {
        writeError = linkError;
      }
    } else {
      writeError = fault;
    }
  }
  if (!renamed) ::unlink(temporary.c_str());
  // Closed only now: the lock marks the temporary file as live until its
  // name is gone.
  ::close(descriptor);
  return placed;
}

// The user's own places on the way to the key, judged as the program's own
// (every folder from the scope's state directory down), the key's folder and
// file as secret ones; the machine's are root's and left as they are. ERROR_SUCCESS, or ERROR_ACCESS_DENIED with
// the place at fault recorded.
DWORD JudgeKeyPlace(const std::string& path, StateScope scope) {
  if (scope != StateScope::User) return ERROR_SUCCESS;
  std::string base;
  if (StateDirectory(scope, base) != ERROR_SUCCESS) return ERROR_PATH_NOT_FOUND;
  const std::size_t above = base.rfind('/');
  PlaceFinding finding;
  if (const int error = JudgePlace(path, above == 0 ? 1 : above, finding)) {
    return FailAt(path, error);
  }
  // The key's own folder and the key give others no right at all (the
  // state directory holds more than the key, and only the user may write it).
  if (finding.fault == PlaceFault::None) {
    if (const int error = JudgePlace(path, base.size(), finding, PlaceSecrecy::Secret)) {
      return FailAt(path, error);
    }
  }
  if (finding.fault == PlaceFault::None) return ERROR_SUCCESS;
  lastFailure.path = finding.path;
  lastFailure.place = finding;
  return ERROR_ACCESS_DENIED;
}

// Makes a new random key file at the path, with the scope's mode, unless
// another process makes one first; every maker holds the key folder's lock
// meanwhile. ERROR_SUCCESS when a key file is in place; else the error of
// the step that failed (a folder that cannot be made, a full disk: 112, a
// read-only file system: 19), with its place recorded.
DWORD CreateKey(const std::string& path, StateScope scope) {
  const std::string directory = path.substr(0, path.rfind('/'));
  const mode_t directoryMode = scope == StateScope::Machine ? 0755 : 0700;
  if (const int error = CreateStateDirectories(scope, directory)) {
    lastFailure.mode = directoryMode;
    return FailAt(directory, error);
  }
  // Folders made just now on a file system that keeps no modes of its own.
  if (const DWORD judged = JudgeKeyPlace(directory, scope)) return judged;
  const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return FailAt(directory, errno);
  while (::flock(dir, LOCK_EX) != 0) {
    if (errno != EINTR) {
      const int error = errno;
      ::close(dir);
      return FailAt(directory, error);
    }
  }
  struct stat info;
  if (::lstat(path.c_str(), &info) == 0) {
    ::close(dir);  // made by another process while this one waited
    return ERROR_SUCCESS;
  }
  const mode_t fileMode = scope == StateScope::Machine ? 0644 : 0600;
  ProtectionKey fresh;
  Placement placement = Placement::Failed;
  int writeError = 0;
  if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) == 1) {
    placement = PlaceUnnamed(directory, path, fileMode, fresh, writeError);
  }
  if (placement == Placement::Unsupported) {
    placement =
        PlaceNamed(path, fileMode, fresh, writeError) ? Placement::Placed : Placement::Failed;
  }
  OPENSSL_cleanse(fresh.data(), fresh.size());
  if (placement == Placement::Placed) ::fsync(dir);
  ::close(dir);
  if (placement != Placement::Placed) {
    return writeError != 0 ? FailAt(path, writeError) : ERROR_INVALID_DATA;
  }
  return ERROR_SUCCESS;
}

}  // namespace

bool ProtectionKeyPath(ProtectionScope scope, std::string& out) {
  const bool machine = scope == ProtectionScope::Machine;
  std::string base;
  if (StateDirectory(machine ? StateScope::Machine : StateScope::User, base) != ERROR_SUCCESS) {
    return false;
  }
  out = base + (machine ? "/dpapi/machine.key" : "/dpapi/user.key");
  return true;
}

const ProtectionKeyFailure& LastProtectionKeyFailure() noexcept { return lastFailure; }

DWORD JudgeUserProtectionKeyPlace() noexcept {
  try {
    lastFailure = ProtectionKeyFailure();
    std::string path;
    if (!ProtectionKeyPath(ProtectionScope::User, path)) return ERROR_SUCCESS;
    return JudgeKeyPlace(path, StateScope::User);
  } catch (...) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

DWORD LoadProtectionKey(ProtectionScope scope, bool create, ProtectionKey& key) noexcept {
  try {
    lastFailure = ProtectionKeyFailure();
    std::string path;
    if (!ProtectionKeyPath(scope, path)) return ERROR_INVALID_DATA;
    const StateScope stateScope =
        scope == ProtectionScope::Machine ? StateScope::Machine : StateScope::User;
    // Only a key that may open the blob is asked for: whatever keeps it
    // from being read leaves the blob unopened.
    const auto failed = [create](DWORD code) { return create ? code : ERROR_INVALID_DATA; };
    if (const DWORD judged = JudgeKeyPlace(path, stateScope)) return failed(judged);
    int error = 0;
    std::string invalid;
    ReadOutcome outcome = ReadKey(path, key, error, invalid);
    if (outcome == ReadOutcome::Missing && create) {
      const DWORD created = CreateKey(path, stateScope);
      if (created != ERROR_SUCCESS) return created;
      if (const DWORD judged = JudgeKeyPlace(path, stateScope)) return judged;
      outcome = ReadKey(path, key, error, invalid);
    }
    if (outcome == ReadOutcome::Failed) return failed(FailAt(path, error));
    if (outcome == ReadOutcome::Invalid && create) {
      // A damaged key is said as the file it is, and why.
      lastFailure.path = path;
      lastFailure.invalid = invalid;
    }
    return outcome == ReadOutcome::Read ? ERROR_SUCCESS : ERROR_INVALID_DATA;
  } catch (...) {
    return ERROR_INVALID_DATA;
  }
}

}  // namespace win32
