#include "win32/thread_name.h"

#include <cstring>
#include <string>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "win32/error_codes.h"
#include "win32/hresult.h"
#include "win32/thread.h"
#include "win32/utf_codec.h"

namespace win32 {
namespace {

// The kernel keeps 16 bytes with the terminating NUL.
constexpr std::size_t kMaxNameBytes = 15;

// name cut to at most 15 bytes without splitting a UTF-8 sequence.
std::string NativeName(const char* name, std::size_t length) {
  if (length <= kMaxNameBytes) return std::string(name, length);
  std::size_t end = kMaxNameBytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return std::string(name, end);
}

// Names another thread of this process through its entry in /proc, as the C
// library does; the thread is known by its id, not by a handle to it.
bool NameOtherThread(DWORD id, const std::string& name) {
  const std::string path = "/proc/self/task/" + std::to_string(id) + "/comm";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, name.data(), name.size()) == static_cast<ssize_t>(name.size());
  ::close(fd);
  return written;
}

}  // namespace

HRESULT SetThreadDescription(HANDLE thread, LPCWSTR description) noexcept {
  if (description == nullptr) return E_INVALIDARG;
  DWORD id = 0;
  DWORD exitCode = STILL_ACTIVE;
  if (thread != GetCurrentThread()) {
    id = GetThreadId(thread);
    if (id == 0 || !GetExitCodeThread(thread, &exitCode)) return E_HANDLE;
  }
  try {
    std::size_t length = 0;
    while (description[length] != 0) ++length;
    std::string utf8;
    if (!Utf16ToUtf8(description, length, utf8)) return E_INVALIDARG;
    const std::string name = NativeName(utf8.data(), utf8.size());
    if (id == 0 || id == GetCurrentThreadId()) {
      pthread_setname_np(pthread_self(), name.c_str());
    } else if (exitCode == STILL_ACTIVE) {
      // A thread that has ended keeps no name here; Windows would keep it
      // with the thread object, which nothing reads afterwards.
      NameOtherThread(id, name);
    }
    return S_OK;
  } catch (...) {
    return HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY);
  }
}

bool SetCurrentThreadNativeName(const char* name) noexcept {
  if (name == nullptr) return false;
  try {
    const std::string cut = NativeName(name, std::strlen(name));
    return pthread_setname_np(pthread_self(), cut.c_str()) == 0;
  } catch (...) {
    return false;
  }
}

}  // namespace win32
