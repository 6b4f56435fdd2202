#include "win32/data_protection_key.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "win32/error_codes.h"
#include "win32/state_directory.h"

namespace win32 {
namespace {

// Creates the directory and its missing parents with the mode (under the
// umask); existing ones are left as they are. 0 or an errno.
int CreateDirectories(const std::string& path, mode_t mode) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return 0;
  }
}

bool WriteAll(int descriptor, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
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

// The key file must be a regular file (a symbolic link is not followed) of
// exactly the key's size.
ReadOutcome ReadKey(const std::string& path, ProtectionKey& key) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Invalid;
  struct stat info;
  ReadOutcome outcome = ReadOutcome::Invalid;
  if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
      info.st_size == static_cast<off_t>(key.size())) {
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

// Writes a new random key to a temporary file beside the key file and links
// it into place. link never replaces an existing file, so when two processes
// race, the first key stays and the loser's temporary file is simply removed.
bool CreateKey(const std::string& path, mode_t fileMode, mode_t directoryMode) {
  const std::string directory = path.substr(0, path.rfind('/'));
  if (CreateDirectories(directory, directoryMode) != 0) return false;
  std::string temporary = directory + "/.key-XXXXXX";
  const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) return false;
  ProtectionKey fresh;
  bool written = RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) == 1 &&
                 ::fchmod(descriptor, fileMode) == 0 &&
                 WriteAll(descriptor, fresh.data(), fresh.size()) && ::fsync(descriptor) == 0;
  OPENSSL_cleanse(fresh.data(), fresh.size());
  if (::close(descriptor) != 0) written = false;
  const bool linked = written && (::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
  ::unlink(temporary.c_str());
  if (linked) {
    const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return linked;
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
      if (CreateKey(path, machine ? 0644 : 0600, machine ? 0755 : 0700)) {
        outcome = ReadKey(path, key);
      }
    }
    return outcome == ReadOutcome::Read ? ERROR_SUCCESS : ERROR_INVALID_DATA;
  } catch (...) {
    return ERROR_INVALID_DATA;
  }
}

}  // namespace win32
