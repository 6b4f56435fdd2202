#include "win32/find_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "win32/file_attributes.h"
#include "win32/path_pattern_match.h"
#include "win32/same_file.h"
#include "win32/system_path.h"
#include "win32/utf_codec.h"
#include "win32/win32_result.h"

namespace win32 {
namespace {

// A search in progress: the entries still to report, by their paths and names.
class SearchObject {
 public:
  struct Entry {
    std::string path;
    std::u16string name;
  };
  std::vector<Entry> entries;
  std::size_t next = 0;
};

// Search handles are no kernel objects: they live in a table of their own,
// with values of the form 4n + 2 that no kernel handle takes and that are
// never reused, so CloseHandle refuses a search handle and FindClose a kernel
// handle, and a stale handle reaches nothing.
class SearchTable {
 public:
  HANDLE Insert(std::shared_ptr<SearchObject> search) {
    std::lock_guard<std::mutex> guard(lock_);
    const std::uintptr_t value = next_;
    searches_.emplace(value, std::move(search));
    next_ += 4;
    return reinterpret_cast<HANDLE>(value);
  }

  std::shared_ptr<SearchObject> Find(HANDLE handle) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = searches_.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == searches_.end() ? nullptr : found->second;
  }

  std::shared_ptr<SearchObject> Remove(HANDLE handle) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = searches_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == searches_.end()) return nullptr;
    std::shared_ptr<SearchObject> search = std::move(found->second);
    searches_.erase(found);
    return search;
  }

 private:
  std::mutex lock_;
  std::unordered_map<std::uintptr_t, std::shared_ptr<SearchObject>> searches_;
  std::uintptr_t next_ = 2;
};

SearchTable& Searches() {
  static SearchTable* const table = new SearchTable;  // outlives every static destructor
  return *table;
}

FILETIME FileTimeOf(const struct statx_timestamp& time) {
  constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
  std::uint64_t ticks = 0;
  if (time.tv_sec >= -kSecondsFrom1601To1970) {
    ticks = static_cast<std::uint64_t>(time.tv_sec + kSecondsFrom1601To1970) * 10000000u +
            time.tv_nsec / 100u;
  }
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Fills the find data of the entry at path, following a symbolic link unless
// it leads nowhere. Returns 0 or an errno.
int Describe(const std::string& path, std::u16string_view name, WIN32_FIND_DATAW& data) {
  // cFileName holds the name and its NUL; file systems keep names shorter.
  if (name.size() >= MAX_PATH) return ENAMETOOLONG;
  struct statx info;
  const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
  if (::statx(AT_FDCWD, path.c_str(), 0, mask, &info) != 0 &&
      ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, mask, &info) != 0) {
    return errno;
  }
  std::memset(&data, 0, sizeof data);
  data.dwFileAttributes = AttributesOfMode(info.stx_mode);
  data.ftLastWriteTime = FileTimeOf(info.stx_mtime);
  data.ftLastAccessTime = FileTimeOf(info.stx_atime);
  data.ftCreationTime = FileTimeOf((info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime);
  if (!S_ISDIR(info.stx_mode)) {
    data.nFileSizeHigh = static_cast<DWORD>(info.stx_size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(info.stx_size);
  }
  name.copy(data.cFileName, name.size());
  return 0;
}

// Fills data with the next entry that still exists; false at the end.
bool ReportNext(SearchObject& search, WIN32_FIND_DATAW& data) {
  while (search.next < search.entries.size()) {
    const SearchObject::Entry& entry = search.entries[search.next++];
    if (Describe(entry.path, entry.name, data) == 0) return true;
  }
  return false;
}

bool HasWildcard(std::u16string_view text) { return text.find_first_of(u"*?") != text.npos; }

bool IsRootDirectory(const std::string& directory) {
  struct stat here;
  struct stat root;
  return ::stat(directory.c_str(), &here) == 0 && ::stat("/", &root) == 0 &&
         SameFile(here, root);
}

char16_t FoldAscii(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

// "." and ".." first, then the names without regard to ASCII case, ties by units.
bool ReportedBefore(const SearchObject::Entry& a, const SearchObject::Entry& b) {
  const auto rank = [](const std::u16string& name) {
    return name == u"." ? 0 : name == u".." ? 1 : 2;
  };
  if (rank(a.name) != rank(b.name)) return rank(a.name) < rank(b.name);
  const bool folded = std::lexicographical_compare(
      a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
      [](char16_t x, char16_t y) { return FoldAscii(x) < FoldAscii(y); });
  const bool foldedReverse = std::lexicographical_compare(
      b.name.begin(), b.name.end(), a.name.begin(), a.name.end(),
      [](char16_t x, char16_t y) { return FoldAscii(x) < FoldAscii(y); });
  if (folded != foldedReverse) return folded;
  return a.name < b.name;
}

// Lists the entries of the directory that match the pattern. Returns 0 or an errno.
int ListMatches(const std::string& directory, std::u16string_view pattern,
                std::vector<SearchObject::Entry>& entries) {
  DIR* stream = ::opendir(directory.c_str());
  if (stream == nullptr) return errno;
  const std::unique_ptr<DIR, int (*)(DIR*)> closer(stream, ::closedir);
  const bool root = IsRootDirectory(directory);
  const std::string prefix = directory == "/" ? "/" : directory + "/";
  for (;;) {
    errno = 0;
    const dirent* item = ::readdir(stream);
    if (item == nullptr) {
      if (errno != 0) return errno;
      break;
    }
    const std::string_view name(item->d_name);
    if (name.find('\\') != name.npos) continue;
    if (root && (name == "." || name == "..")) continue;
    std::u16string wide;
    if (!Utf8ToUtf16(name.data(), name.size(), wide) || wide.size() >= MAX_PATH) continue;
    if (!MatchesWildcard(wide, pattern)) continue;
    entries.push_back({prefix + std::string(name), std::move(wide)});
  }
  std::sort(entries.begin(), entries.end(), ReportedBefore);
  return 0;
}

// A path cut at its last separator: the directory before it ("." for none,
// "/" for a top-level name) and the last component, the only one that may be
// a pattern.
struct PathParts {
  std::string path;
  std::string directory;
  std::u16string component;
};

// Splits the path of a search or a lookup. Returns 0 or the Win32 code that
// refuses it: ToSystemPath's, 2 for a path that ends in a separator, 123 for
// a component that is not UTF-8.
DWORD SplitPath(LPCWSTR text, PathParts& parts) {
  if (!ToSystemPath(text, parts.path)) return GetLastError();
  const std::string& path = parts.path;
  const std::size_t slash = path.rfind('/');
  parts.directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string_view component = std::string_view(path).substr(slash + 1);  // npos + 1 is 0
  if (component.empty()) return ERROR_FILE_NOT_FOUND;
  if (!Utf8ToUtf16(component.data(), component.size(), parts.component)) return ERROR_INVALID_NAME;
  return 0;
}

HANDLE StartSearch(LPCWSTR pattern, WIN32_FIND_DATAW* findData) {
  if (pattern == nullptr || findData == nullptr)
    return FailWith(INVALID_HANDLE_VALUE, ERROR_INVALID_PARAMETER);
  PathParts parts;
  if (const DWORD code = SplitPath(pattern, parts)) return FailWith(INVALID_HANDLE_VALUE, code);

  auto search = std::make_shared<SearchObject>();
  if (!HasWildcard(parts.component)) {
    if (const int error = Describe(parts.path, parts.component, *findData)) {
      return FailWithErrno(INVALID_HANDLE_VALUE, error, ErrnoContext::General, parts.path.c_str());
    }
  } else {
    if (const int error = ListMatches(parts.directory, parts.component, search->entries)) {
      // With the pattern as the path, a missing directory maps to 3.
      return FailWithErrno(INVALID_HANDLE_VALUE, error, ErrnoContext::General, parts.path.c_str());
    }
    if (!ReportNext(*search, *findData))
      return FailWith(INVALID_HANDLE_VALUE, ERROR_FILE_NOT_FOUND);
  }
  return Searches().Insert(std::move(search));
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* findData) noexcept {
  return FailOnException(INVALID_HANDLE_VALUE, [&] { return StartSearch(pattern, findData); });
}

BOOL GetFileEntryW(LPCWSTR path, WIN32_FIND_DATAW* findData) noexcept {
  return FailOnException(FALSE, [&] {
    if (path == nullptr || findData == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    PathParts parts;
    if (const DWORD code = SplitPath(path, parts)) return Fail(code);
    if (const int error = Describe(parts.path, parts.component, *findData)) {
      return FailErrno(error, ErrnoContext::General, parts.path.c_str());
    }
    return TRUE;
  });
}

BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* findData) noexcept {
  const std::shared_ptr<SearchObject> object = Searches().Find(search);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (findData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    if (ReportNext(*object, *findData)) return TRUE;
    SetLastError(ERROR_NO_MORE_FILES);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  return FALSE;
}

BOOL FindClose(HANDLE search) noexcept {
  if (!Searches().Remove(search)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

}  // namespace win32
