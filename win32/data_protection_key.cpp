#include "win32/data_protection_key.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "win32/errno_map.h"
#include "win32/error_codes.h"
#include "win32/fault_injection.h"
#include "win32/open_without_waiting.h"
#include "win32/sibling_temporary.h"
#include "win32/state_directory.h"

namespace win32 {
namespace {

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

enum class ReadOutcome { Read, Missing, Invalid };

// The key file must be a regular file (a symbolic link is not followed, and
// anything else is refused without waiting for it) of exactly the key's
// size.
ReadOutcome ReadKey(const std::string& path, ProtectionKey& key) {
  const int descriptor = OpenRegularFileForReading(path.c_str(), O_NOFOLLOW);
  if (descriptor < 0) return errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Invalid;
  struct stat info;
  ReadOutcome outcome = ReadOutcome::Invalid;
  if (::fstat(descriptor, &info) == 0 && info.st_size == static_cast<off_t>(key.size())) {
    std::size_t got = 0;
    while (got < key.size()) {
      const ssize_t n = ::read(descriptor, key.data() + got, key.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got == key.size()) outcome = ReadOutcome::Read;
  }
  ::close(descriptor);
  if (outcome != ReadOutcome::Read) OPENSSL_cleanse(key.data(), key.size());
  return outcome;
}

// Whether an errno says the file system has no room for the file: the
// disk or the user's quota is full, or the process may write no more.
bool OutOfRoom(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// Gives the file its exact mode and the key's bytes, and flushes them. When
// writing or flushing the bytes fails, writeError is its errno.
bool WriteKeyFile(int descriptor, mode_t mode, const ProtectionKey& fresh, int& writeError) {
  if (::fchmod(descriptor, mode) != 0) return false;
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
    if (OutOfRoom(errno)) writeError = errno;
    return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? Placement::Unsupported
                                                                      : Placement::Failed;
  }
  Placement placement = Placement::Failed;
  if (WriteKeyFile(descriptor, mode, fresh, writeError)) {
    const std::string name = "/proc/self/fd/" + std::to_string(descriptor);
    if (::linkat(AT_FDCWD, name.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        errno == EEXIST) {
      placement = Placement::Placed;
    } else if (errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
      placement = Placement::Unsupported;
    }
  }
  ::close(descriptor);
  return placement;
}

// Where no unnamed file can be made: the key is written to a temporary file
// of the program's form beside it, which the next making of the key sweeps
// if this process dies before the rename, and renamed into place without
// replacing a key another process made first (that one is kept). writeError
// as PlaceUnnamed gives it.
bool PlaceNamed(const std::string& path, mode_t mode, const ProtectionKey& fresh,
                int& writeError) {
  RemoveStaleSiblingTemporaries(path);
  std::string temporary;
  int error = 0;
  const int descriptor = CreateSiblingTemporary(path, mode, temporary, error);
  if (descriptor < 0) {
    if (OutOfRoom(error)) writeError = error;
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
      placed = ::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST;
    }
  }
  if (!renamed) ::unlink(temporary.c_str());
  // Closed only now: the lock marks the temporary file as live until its
  // name is gone.
  ::close(descriptor);
  return placed;
}

// Makes a new random key file at the path, with the scope's mode, unless
// another process makes one first. ERROR_SUCCESS when a key file is in
// place; the error of the key file's write (a full disk: 112) when that
// failed, as any other file's write reports it; else ERROR_INVALID_DATA.
DWORD CreateKey(const std::string& path, StateScope scope) {
  const std::string directory = path.substr(0, path.rfind('/'));
  if (CreateStateDirectories(scope, directory) != 0) return ERROR_INVALID_DATA;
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
  if (placement != Placement::Placed) {
    return writeError != 0 ? ErrorFromErrno(writeError) : ERROR_INVALID_DATA;
  }
  const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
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

DWORD LoadProtectionKey(ProtectionScope scope, bool create, ProtectionKey& key) noexcept {
  try {
    std::string path;
    if (!ProtectionKeyPath(scope, path)) return ERROR_INVALID_DATA;
    ReadOutcome outcome = ReadKey(path, key);
    if (outcome == ReadOutcome::Missing && create) {
      const bool machine = scope == ProtectionScope::Machine;
      const DWORD created = CreateKey(path, machine ? StateScope::Machine : StateScope::User);
      if (created != ERROR_SUCCESS) return created;
      outcome = ReadKey(path, key);
    }
    return outcome == ReadOutcome::Read ? ERROR_SUCCESS : ERROR_INVALID_DATA;
  } catch (...) {
    return ERROR_INVALID_DATA;
  }
}

}  // namespace win32
