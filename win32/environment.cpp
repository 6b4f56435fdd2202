#include "win32/environment.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "win32/error_codes.h"
#include "win32/last_error.h"
#include "win32/utf_codec.h"

namespace win32 {

std::mutex& EnvironmentLock() {
  static std::mutex* lock = new std::mutex();  // used by static destructors too
  return *lock;
}

bool ReadEnvironmentVariable(const char* name, std::string& out) {
  std::lock_guard<std::mutex> lock(EnvironmentLock());
  const char* found = std::getenv(name);
  if (found == nullptr) return false;
  out = found;
  return true;
}

namespace {

bool Utf8Of(LPCWSTR text, std::string& out) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return Utf16ToUtf8(text, length, out);
}

// The value as UTF-16. A byte that does not start a well-formed UTF-8
// sequence becomes the lone surrogate U+DC00 + byte: no valid UTF-16 text
// holds one, so a strict conversion refuses the value, where U+FFFD would
// quietly make it another text (another path).
std::u16string ValueUnits(const std::string& value) {
  std::u16string units;
  if (Utf8ToUtf16(value.data(), value.size(), units)) return units;
  units.clear();
  std::size_t at = 0;
  while (at < value.size()) {
    const auto lead = static_cast<unsigned char>(value[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char16_t decoded[2];
    if (at + length <= value.size()) {
      const UtfResult one = ConvertUtf8ToUtf16(value.data() + at, length, decoded, 2, false);
      if (one.status == UtfStatus::Ok) {
        units.append(decoded, one.written);
        at += length;
        continue;
      }
    }
    units.push_back(static_cast<char16_t>(0xDC00 + lead));
    ++at;
  }
  return units;
}

// The process's array of variables (`environ`) as the layer keeps it when it
// writes. The C library's setenv frees its array when it moves it to grow,
// and readers inside other libraries (glibc's locale and time zone, OpenSSL,
// libcurl, GSS-API) walk that array without any lock of ours, for as long as
// a transfer takes. So a write here never frees anything a reader may hold:
// - every "name=value" text stays, and one text is made once only;
// - an array, once published, stays (as do the texts in its slots): a full
//   one is copied into a new one with room for as many variables again, so
//   the retired arrays cost at most two pointers per write;
// - a slot changes by one pointer store: an added variable fills the
//   terminator's slot (the slots after it are null), a replaced value its
//   own, and a removed one takes the first variable, after which the array
//   starts one slot later. A reader walks forwards, and a variable only ever
//   moves to a later slot, so it meets every other variable once or twice,
//   never none; a reader that started earlier may still see the old value.
// Writes hold the environment lock. An array someone else set (the one of
// the process's start, or one the C library's setenv made when called
// directly) is copied into one of the layer's at the first write after it.
class VariableArray {
 public:
  void Set(const std::string& name, const std::string& value) {
    std::string text;
    text.reserve(name.size() + 1 + value.size());
    text.append(name).append(1, '=').append(value);
    char* made = const_cast<char*>(texts_.insert(std::move(text)).first->c_str());
    char** first = Current();
    const std::size_t count = Count(first);
    for (char** slot = first; *slot != nullptr; ++slot) {
      if (!Named(*slot, name)) continue;
      if (*slot != made) Store(slot, made);
      return;
    }
    if (first + count + 1 < end_ && first[count + 1] == nullptr) {
      Store(first + count, made);
      return;
    }
    char** grown = Grown(first, count);
    grown[count] = made;
    Publish(grown);
  }

  // Removes every entry of the name.
  void Remove(const std::string& name) {
    char** first = Current();
    for (char** slot = first; *slot != nullptr; ++slot) {
      if (!Named(*slot, name)) continue;
      if (slot != first) Store(slot, *first);
      Publish(++first);
    }
  }

 private:
  static std::size_t Count(char* const* entries) noexcept {
    std::size_t count = 0;
    if (entries != nullptr) {
      while (entries[count] != nullptr) ++count;
    }
    return count;
  }

  static bool Named(const char* entry, const std::string& name) noexcept {
    return std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=';
  }

  static void Store(char** slot, char* text) noexcept {
    std::atomic_ref<char*>(*slot).store(text, std::memory_order_release);
  }

  void Publish(char** first) noexcept {
    first_ = first;
    std::atomic_ref<char**>(environ).store(first, std::memory_order_release);
  }

  // The array readers see now, made the layer's own if it is not.
  char** Current() {
    char** current = std::atomic_ref<char**>(environ).load(std::memory_order_acquire);
    if (current != nullptr && current == first_) return current;
    char** copy = Grown(current, Count(current));
    Publish(copy);
    return copy;
  }

  // A new, unpublished array with the entries and room for as many again
  // (and at least 32 slots), the rest null.
  char** Grown(char* const* entries, std::size_t count) {
    const std::size_t capacity = std::max<std::size_t>(32, 2 * (count + 1));
    arrays_.reserve(arrays_.size() + 1);
    auto array = std::make_unique<char*[]>(capacity);
    std::copy(entries, entries + count, array.get());
    end_ = array.get() + capacity;
    arrays_.push_back(std::move(array));
    return arrays_.back().get();
  }

  std::unordered_set<std::string> texts_;          // every text set, at a fixed place
  std::vector<std::unique_ptr<char*[]>> arrays_;  // every array published, the newest last
  char** end_ = nullptr;                          // past the newest array's last slot
  char** first_ = nullptr;                        // what `environ` was last set to here
};

VariableArray& Variables() {
  static VariableArray* variables = new VariableArray();  // never freed: readers may hold its texts
  return *variables;
}

}  // namespace

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) noexcept {
  try {
    std::string utf8Name;
    if (name == nullptr || !Utf8Of(name, utf8Name) || utf8Name.empty() ||
        utf8Name.find('=') != std::string::npos) {
      SetLastError(ERROR_ENVVAR_NOT_FOUND);
      return 0;
    }
    std::string value;
    if (!ReadEnvironmentVariable(utf8Name.c_str(), value)) {
      SetLastError(ERROR_ENVVAR_NOT_FOUND);
      return 0;
    }
    const std::u16string units = ValueUnits(value);
    if (units.size() >= 0xFFFFFFFFu) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    const auto length = static_cast<DWORD>(units.size());
    if (buffer == nullptr || size <= length) return length + 1;
    std::copy(units.begin(), units.end(), buffer);
    buffer[length] = 0;
    return length;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) noexcept {
  try {
    std::string utf8Name;
    std::string utf8Value;
    if (name == nullptr || name[0] == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (!Utf8Of(name, utf8Name) || (value != nullptr && !Utf8Of(value, utf8Value))) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return FALSE;
    }
    if (utf8Name.find('=') != std::string::npos) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    std::lock_guard<std::mutex> lock(EnvironmentLock());
    if (value == nullptr) {
      Variables().Remove(utf8Name);
    } else {
      Variables().Set(utf8Name, utf8Value);
    }
    return TRUE;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

}  // namespace win32
