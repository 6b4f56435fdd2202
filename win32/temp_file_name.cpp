/*
 * Builds a file name from a directory, a short prefix and four hex digits, and for unique 0 also
 * claims it by creating the file. MakeName checks its arguments and the name's length before it
 * touches the disk; the candidates differ only in their digits, so one length check covers them
 * all. O_EXCL lets the open itself decide which of several racing callers gets a name.
 * tempFileName is written only on success.
 */
#include "win32/temp_file_name.h"

#include <atomic>
#include <cerrno>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/system_path.h"
#include "win32/win32_result.h"

namespace win32 {
namespace {

std::u16string NameWith(const std::u16string& stem, unsigned number) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string name = stem;
  // The shifts 12, 8, 4 and 0 take the highest digit first: 0x1A2F gives "1A2F".
  for (int shift = 12; shift >= 0; shift -= 4) name += kDigits[(number >> shift) & 0xF];
  name += u".TMP";
  return name;
}

// The added unit is the terminator, so a name may have at most MAX_PATH - 1 units.
bool FitsBuffer(const std::u16string& name) { return name.size() + 1 <= MAX_PATH; }

void CopyOut(const std::u16string& name, LPWSTR buffer) {
  name.copy(buffer, name.size());
  buffer[name.size()] = 0;
}

// A different starting number for every call, so that callers racing in one
// directory rarely collide.
unsigned StartNumber() {
  // Seeded once per process. The step is odd, so the low 16 bits run through all 65536 values
  // before one repeats.
  static std::atomic<unsigned> next{std::random_device{}()};
  return next.fetch_add(0x9E37u) & 0xFFFFu;
}

UINT MakeName(LPCWSTR pathName, LPCWSTR prefixString, UINT unique, LPWSTR tempFileName) {
  if (pathName == nullptr || tempFileName == nullptr) return FailWith(0u, ERROR_INVALID_PARAMETER);
  std::u16string_view prefix = prefixString != nullptr ? prefixString : u"";
  std::size_t take = prefix.size() < 3 ? prefix.size() : 3;
  // A high surrogate left without its partner would make ToSystemPath refuse the finished name.
  if (take == 3 && prefix[2] >= 0xD800 && prefix[2] <= 0xDBFF) take = 2;  // keep pairs whole
  prefix = prefix.substr(0, take);
  if (prefix.find_first_of(u"\\/") != std::u16string_view::npos)
    return FailWith(0u, ERROR_INVALID_NAME);

  std::u16string stem(pathName);
  if (!stem.empty() && stem.back() != u'\\' && stem.back() != u'/') stem += u'/';
  stem += prefix;
  if (!FitsBuffer(NameWith(stem, 0))) return FailWith(0u, ERROR_BUFFER_OVERFLOW);

  // The name shows only the low 16 bits, but unique is returned whole: 0x12345 forms "2345" and
  // returns 0x12345.
  if (unique != 0) {
    CopyOut(NameWith(stem, unique & 0xFFFFu), tempFileName);
    return unique;
  }

  std::string directory;
  if (!ToSystemPath(pathName, directory)) return 0;
  struct stat info;
  if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return FailWith(0u, ERROR_DIRECTORY);
  }
  unsigned number = StartNumber();
  for (unsigned attempt = 0; attempt < 0xFFFFu; ++attempt) {
    // Keeps the number within 1 to 65535: after 0xFFFF the increment gives 0x10000, which becomes
    // 1. Zero is left out because a return of 0 means failure.
    number = (number & 0xFFFFu) == 0 ? 1 : number & 0xFFFFu;
    const std::u16string name = NameWith(stem, number);
    std::string systemName;
    if (!ToSystemPath(name.c_str(), systemName)) return 0;
    const int fd = ::open(systemName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      CopyOut(name, tempFileName);
      return number;
    }
    // Only a taken name is a reason to try the next number; another error ends the search.
    if (errno != EEXIST) {
      return FailWithErrno(0u, errno, ErrnoContext::CreateFile, systemName.c_str());
    }
    ++number;
  }
  return FailWith(0u, ERROR_FILE_EXISTS);
}

}  // namespace

UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique,
                      LPWSTR tempFileName) noexcept {
  return FailOnException(0u,
                         [&] { return MakeName(pathName, prefixString, unique, tempFileName); });
}

}  // namespace win32
