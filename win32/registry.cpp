/*
 * Turns registry calls into reads and updates of hive files. A call's body runs inside
 * RegistryCall, which turns exceptions into a status and restores the last error. Resolve turns
 * the HKEY into a KeyReference, either built on the spot for a root or copied from the
 * process-wide HandleTable. Reads then go through ReadKey and a snapshot, changes through
 * UpdateKey, which looks the key up again in the hive being changed. A handle stores a path and
 * rights, not a pointer into a hive, so its key can vanish while it is open.
 */
#include "win32/registry.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "win32/error_codes.h"
#include "win32/last_error.h"
#include "win32/registry_hive_file.h"
#include "win32/registry_name.h"

namespace win32 {
namespace {

// The rights that let a handle change the hive.
constexpr REGSAM kChangeRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

// Both ends belong to the range. HandleTable::Add keeps its numbers out of it, so a table handle
// can't be mistaken for a predefined key.
constexpr std::uintptr_t kPredefinedFirst = 0x80000000;
constexpr std::uintptr_t kPredefinedLast = 0x800000FF;

// What a handle names: a key of a root's hive, by path, with its rights.
struct KeyReference {
  // The default is a placeholder: Resolve sets the root for predefined keys, and OpenHandle copies
  // it from the parent.
  RegistryRoot root = RegistryRoot::LocalMachine;
  std::string hivePath;
  // Case-folded names from the root down; empty for the root key itself.
  RegistryKeyPath path;
  // What GrantedAccess left of the request, so for table handles neither MAXIMUM_ALLOWED nor the
  // registry view bits are stored here.
  REGSAM access = 0;
  bool isRoot = false;  // a predefined key: every right, and it always exists
};

// True for the whole range, including values such as HKEY_USERS that Resolve goes on to refuse.
bool IsPredefined(HKEY key) {
  const auto value = reinterpret_cast<std::uintptr_t>(key);
  return value >= kPredefinedFirst && value <= kPredefinedLast;
}

// The open handles. A handle is a number that is never given out twice, so
// a closed or made-up handle is refused instead of followed.
class HandleTable {
 public:
  static HandleTable& Instance() {
    static HandleTable table;
    return table;
  }

  // Numbers rise in steps of 4: 0x1000, 0x1004, 0x1008. next_ moves on before the insertion, so an
  // emplace that throws merely leaves a number unused.
  HKEY Add(KeyReference reference) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::uintptr_t number = next_;
    next_ += 4;
    // Jumps over the predefined range: after 0x7FFFFFFC is given out, next_ would be 0x80000000
    // and becomes 0x80000100 instead.
    if (next_ >= kPredefinedFirst && next_ <= kPredefinedLast) next_ = kPredefinedLast + 1;
    handles_.emplace(number, std::move(reference));
    return reinterpret_cast<HKEY>(number);
  }

  // Copies the reference out while the lock is held, so another thread may close the handle during
  // the call without pulling the data from under it. On a miss, out keeps its old content.
  bool Find(HKEY key, KeyReference& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = handles_.find(reinterpret_cast<std::uintptr_t>(key));
    if (found == handles_.end()) return false;
    out = found->second;
    return true;
  }

  // The count erased tells whether the handle was open; a second close of the same handle finds
  // nothing and returns false.
  bool Remove(HKEY key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return handles_.erase(reinterpret_cast<std::uintptr_t>(key)) != 0;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::uintptr_t, KeyReference> handles_;
  std::uintptr_t next_ = 0x1000;
};

// Says what the handle names, not whether the key still exists; that shows when ReadKey or
// UpdateKey looks for it. The two roots are not in the table, so they work without being opened
// and can't be used up by a close.
DWORD Resolve(HKEY key, KeyReference& out) {
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) {
    // Starting from a fresh reference leaves the path empty, which stands for the root key.
    out = KeyReference();
    out.root = key == HKEY_LOCAL_MACHINE ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser;
    out.access = KEY_ALL_ACCESS;
    out.isRoot = true;
    return RegistryHiveFilePath(out.root, out.hivePath);
  }
  // Any other predefined key is refused before the table is searched.
  if (IsPredefined(key) || !HandleTable::Instance().Find(key, out)) return ERROR_INVALID_HANDLE;
  return ERROR_SUCCESS;
}

// Resolves the handle and checks that it holds the rights.
DWORD ResolveWithAccess(HKEY key, REGSAM needed, KeyReference& out) {
  const DWORD status = Resolve(key, out);
  if (status != ERROR_SUCCESS) return status;
  // Every bit of needed must be held. A KEY_READ handle (0x20019) passes for KEY_QUERY_VALUE (0x1)
  // but not for KEY_SET_VALUE (0x2). With needed 0 any open handle passes, which callers use when
  // they decide on the rights themselves.
  return (out.access & needed) == needed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// The hive of the reference and its key; ERROR_KEY_DELETED when the key is gone.
DWORD ReadKey(const KeyReference& reference, RegistryHiveSnapshot& snapshot,
              const RegistryHiveKey*& key) {
  // On success key points into snapshot's hive, so the caller must keep snapshot alive and
  // unchanged for as long as it uses key.
  const DWORD status = ReadRegistryHiveFile(reference.hivePath, reference.root, snapshot);
  if (status != ERROR_SUCCESS) return status;
  key = snapshot.hive->Find(reference.path);
  return key == nullptr ? ERROR_KEY_DELETED : ERROR_SUCCESS;
}

// Applies change to the reference's key under the hive's lock.
template <class Change>
DWORD UpdateKey(const KeyReference& reference, Change change) {
  // The key is searched for inside the update, not carried over from an earlier snapshot, because
  // it may have been deleted in between. change receives the whole hive as well as the key, and
  // reports through changed whether it altered anything.
  return UpdateRegistryHiveFile(reference.hivePath, reference.root,
                                [&](RegistryHive& hive, bool& changed) -> DWORD {
                                  RegistryHiveKey* key = hive.Find(reference.path);
                                  if (key == nullptr) return ERROR_KEY_DELETED;
                                  return change(hive, *key, changed);
                                });
}

// Runs the body of a registry function: its status is returned, the thread's
// last error is left as it was, and running out of memory is a status too.
template <class Body>
LSTATUS RegistryCall(Body&& body) noexcept {
  // Saved before the body runs, since the file operations below it may set the thread's last
  // error.
  const DWORD saved = GetLastError();
  DWORD status;
  try {
    status = body();
  } catch (...) {
    // Whatever was thrown ends here: an exception leaving this noexcept function would end the
    // process.
    status = ERROR_NOT_ENOUGH_MEMORY;
  }
  SetLastError(saved);
  return static_cast<LSTATUS>(status);
}

// The path of a subkey below the reference: its folded path and the names
// as given.
DWORD SubkeyPath(const KeyReference& parent, const WCHAR* subKey, RegistryKeyPath& path,
                 std::vector<std::u16string>& names) {
  // Builds two forms of the path. For "Acme\Tool" below a key, names becomes {Acme, Tool} in the
  // caller's case, for creating keys, while path is the parent's path plus both names folded, for
  // finding them. A malformed path returns before path is touched.
  const DWORD status = SplitRegistryKeyPath(RegistryNameView(subKey), names);
  if (status != ERROR_SUCCESS) return status;
  path = parent.path;
  for (const std::u16string& name : names) path.push_back(FoldRegistryName(name));
  return ERROR_SUCCESS;
}

// A subkey named below an open key: the key's reference, the subkey's full
// path in the hive and its names below the key (none for the key itself).
struct SubkeyTarget {
  KeyReference parent;
  RegistryKeyPath path;
  std::vector<std::u16string> names;
};

// Resolves key (which must grant `needed`) and the subkey path below it.
DWORD ResolveSubkey(HKEY key, LPCWSTR subKey, REGSAM needed, SubkeyTarget& out) {
  // Rights come before the path, so a handle that lacks them gets ERROR_ACCESS_DENIED even when
  // the subkey path is malformed too.
  const DWORD status = ResolveWithAccess(key, needed, out.parent);
  if (status != ERROR_SUCCESS) return status;
  return SubkeyPath(out.parent, subKey, out.path, out.names);
}

// The rights a new handle gets: MAXIMUM_ALLOWED becomes every right where the
// hive may be written and the read rights elsewhere; the registry views are
// dropped.
REGSAM GrantedAccess(REGSAM access, const std::string& hivePath) {
  // For example, MAXIMUM_ALLOWED | KEY_WOW64_64KEY (0x02000100) first loses the view bit, then
  // becomes KEY_ALL_ACCESS (0x000F003F) on a writable hive or KEY_READ (0x00020019) on another.
  access &= ~(KEY_WOW64_32KEY | KEY_WOW64_64KEY);
  if ((access & MAXIMUM_ALLOWED) != 0) {
    access &= ~MAXIMUM_ALLOWED;
    // Rights named beside MAXIMUM_ALLOWED are kept. Asking for it together with KEY_SET_VALUE on a
    // read-only hive therefore still carries KEY_SET_VALUE, and OpenHandle refuses it.
    access |= CheckRegistryHiveWritable(hivePath) == ERROR_SUCCESS ? KEY_ALL_ACCESS : KEY_READ;
  }
  return access;
}

// A new handle on the path, when the access may be granted.
DWORD OpenHandle(const KeyReference& parent, RegistryKeyPath path, REGSAM access, PHKEY result) {
  // Must come before the test below: MAXIMUM_ALLOWED on a read-only hive has then shrunk to
  // KEY_READ, which holds no right to change, and the open succeeds.
  access = GrantedAccess(access, parent.hivePath);
  if ((access & kChangeRights) != 0 &&
      CheckRegistryHiveWritable(parent.hivePath) != ERROR_SUCCESS) {
    return ERROR_ACCESS_DENIED;
  }
  // isRoot stays false even when the path is empty, so a handle opened on a root is held to the
  // rights it was opened with, unlike the predefined key.
  KeyReference reference;
  reference.root = parent.root;
  reference.hivePath = parent.hivePath;
  reference.path = std::move(path);
  reference.access = access;
  *result = HandleTable::Instance().Add(std::move(reference));
  return ERROR_SUCCESS;
}

// The caller must have checked that buffer holds name.size() + 1 units; nothing is checked here.
// "Run" fills 4 units with its NUL and sets *length to 3.
void CopyName(const std::u16string& name, LPWSTR buffer, DWORD* length) {
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = u'\0';
  *length = static_cast<DWORD>(name.size());
}

// Hands out a value's type and data as RegQueryValueExW does.
DWORD CopyValue(const RegistryHiveValue& value, DWORD* type, BYTE* data, DWORD* size) {
  // Written before the size is looked at, so a caller told ERROR_MORE_DATA has the type already.
  // When data is given, size must not be null; the callers check that first.
  if (type != nullptr) *type = value.type;
  const auto needed = static_cast<DWORD>(value.data.size());
  if (data != nullptr) {
    // A 10-byte value with *size 4 copies nothing, sets *size to 10 and returns ERROR_MORE_DATA,
    // so the caller can retry with a buffer that fits.
    if (*size < needed) {
      *size = needed;
      return ERROR_MORE_DATA;
    }
    std::copy(value.data.begin(), value.data.end(), data);
  }
  if (size != nullptr) *size = needed;
  return ERROR_SUCCESS;
}

// An empty class for a caller that asks for it.
DWORD CheckClassBuffer(LPWSTR keyClass, const DWORD* classLength) {
  // Kept apart from WriteEmptyClass so that callers can refuse a short buffer before they write
  // any output. An empty class still needs one unit for its NUL.
  if (keyClass == nullptr) return ERROR_SUCCESS;
  return *classLength < 1 ? ERROR_MORE_DATA : ERROR_SUCCESS;
}

// The length is set to 0 even when no class buffer was given.
void WriteEmptyClass(LPWSTR keyClass, DWORD* classLength) {
  if (keyClass != nullptr) keyClass[0] = u'\0';
  if (classLength != nullptr) *classLength = 0;
}

}  // namespace

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access,
                      PHKEY result) noexcept {
  return RegistryCall([&]() -> DWORD {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    // REG_OPTION_OPEN_LINK is let through and has no effect.
    if ((options & ~REG_OPTION_OPEN_LINK) != 0) return ERROR_INVALID_PARAMETER;
    SubkeyTarget target;
    // No right is demanded of the parent handle; what the new handle may do is settled in
    // OpenHandle.
    DWORD status = ResolveSubkey(key, subKey, 0, target);
    if (status != ERROR_SUCCESS) return status;
    KeyReference& parent = target.parent;
    RegistryKeyPath& path = target.path;
    RegistryHiveSnapshot snapshot;
    const RegistryHiveKey* parentKey = nullptr;
    // Reading the parent's key first keeps two failures apart: ERROR_KEY_DELETED when the handle's
    // own key is gone, ERROR_FILE_NOT_FOUND when the subkey is missing.
    status = ReadKey(parent, snapshot, parentKey);
    if (status != ERROR_SUCCESS) return status;
    if (snapshot.hive->Find(path) == nullptr) return ERROR_FILE_NOT_FOUND;
    return OpenHandle(parent, std::move(path), access, result);
  });
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD /*reserved*/, LPWSTR /*keyClass*/,
                        DWORD options, REGSAM access,
                        const SECURITY_ATTRIBUTES* /*securityAttributes*/, PHKEY result,
                        DWORD* disposition) noexcept {
  return RegistryCall([&]() -> DWORD {
    if (result == nullptr || subKey == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    // Tested ahead of the general options check, which would otherwise answer
    // ERROR_INVALID_PARAMETER for a volatile key.
    if ((options & REG_OPTION_VOLATILE) != 0) return ERROR_NOT_SUPPORTED;
    if ((options & ~REG_OPTION_OPEN_LINK) != 0) return ERROR_INVALID_PARAMETER;
    SubkeyTarget target;
    DWORD status = ResolveSubkey(key, subKey, 0, target);
    if (status != ERROR_SUCCESS) return status;
    KeyReference& parent = target.parent;
    RegistryKeyPath& path = target.path;
    const std::vector<std::u16string>& names = target.names;

    RegistryHiveSnapshot snapshot;
    const RegistryHiveKey* parentKey = nullptr;
    status = ReadKey(parent, snapshot, parentKey);
    if (status != ERROR_SUCCESS) return status;
    // Looking before updating lets a key that exists be opened through a handle without
    // KEY_CREATE_SUB_KEY, and on a hive the process may not write.
    const bool exists = snapshot.hive->Find(path) != nullptr;
    snapshot = RegistryHiveSnapshot();  // let go of the hive, which the update changes
    bool created = false;
    if (!exists) {
      if (!parent.isRoot && (parent.access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
      status = UpdateKey(parent, [&](RegistryHive& hive, RegistryHiveKey& below, bool& changed) {
        // Create gets names from the root down, matching path entry for entry. The part down to
        // the handle's key keeps its stored case, the rest takes the caller's.
        std::vector<std::u16string> fullNames = below.names;
        fullNames.insert(fullNames.end(), names.begin(), names.end());
        hive.Create(path, fullNames, created);
        // The disposition follows created rather than the earlier look, since another thread or
        // process may have made the key in between.
        changed = created;
        return ERROR_SUCCESS;
      });
      if (status != ERROR_SUCCESS) return status;
    }
    status = OpenHandle(parent, std::move(path), access, result);
    if (status == ERROR_SUCCESS && disposition != nullptr) {
      *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    return status;
  });
}

LSTATUS RegCloseKey(HKEY key) noexcept {
  return RegistryCall([&]() -> DWORD {
    // Roots have no table entry, so they must be caught before Remove, which would report them as
    // not open.
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
    if (IsPredefined(key)) return ERROR_INVALID_HANDLE;
    // The hive isn't read, so a handle whose key has been deleted still closes normally.
    return HandleTable::Instance().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
  });
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* size) noexcept {
  return RegistryCall([&]() -> DWORD {
    if (reserved != nullptr || (data != nullptr && size == nullptr)) {
      return ERROR_INVALID_PARAMETER;
    }
    KeyReference reference;
    DWORD status = ResolveWithAccess(key, KEY_QUERY_VALUE, reference);
    if (status != ERROR_SUCCESS) return status;
    RegistryHiveSnapshot snapshot;
    const RegistryHiveKey* found = nullptr;
    status = ReadKey(reference, snapshot, found);
    if (status != ERROR_SUCCESS) return status;
    // Values are keyed by folded name, which makes the lookup case-insensitive. A missing value is
    // ERROR_FILE_NOT_FOUND, whereas a missing key has already returned ERROR_KEY_DELETED.
    const auto value = found->values.find(FoldRegistryName(RegistryNameView(valueName)));
    if (value == found->values.end()) return ERROR_FILE_NOT_FOUND;
    return CopyValue(value->second, type, data, size);
  });
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD /*reserved*/, DWORD type,
                       const BYTE* data, DWORD size) noexcept {
  return RegistryCall([&]() -> DWORD {
    // A view of the caller's string, not a copy; it is used again inside the update, which ends
    // before this call returns.
    const std::u16string_view name = RegistryNameView(valueName);
    if ((data == nullptr && size != 0) || name.size() > kMaxRegistryValueNameLength) {
      return ERROR_INVALID_PARAMETER;
    }
    KeyReference reference;
    const DWORD status = ResolveWithAccess(key, KEY_SET_VALUE, reference);
    if (status != ERROR_SUCCESS) return status;
    // Null data gets here only with size 0 and gives an empty value.
    std::vector<BYTE> bytes(data, data + size);
    return UpdateKey(reference, [&](RegistryHive&, RegistryHiveKey& target, bool& changed) {
      const auto existing = target.values.find(FoldRegistryName(name));
      // Setting a value to the type and bytes it already has counts as no change. The name's case
      // is not compared, so "PATH" over an equal "Path" changes nothing.
      changed = existing == target.values.end() || existing->second.type != type ||
                existing->second.data != bytes;
      // bytes is given away here, after the comparison that needs it, so this lambda must not be
      // run twice for one call.
      if (changed) SetRegistryHiveValue(target, name, type, std::move(bytes));
      return ERROR_SUCCESS;
    });
  });
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) noexcept {
  return RegistryCall([&]() -> DWORD {
    KeyReference reference;
    const DWORD status = ResolveWithAccess(key, KEY_SET_VALUE, reference);
    if (status != ERROR_SUCCESS) return status;
    const std::u16string folded = FoldRegistryName(RegistryNameView(valueName));
    return UpdateKey(reference,
                     [&](RegistryHive&, RegistryHiveKey& target, bool& changed) -> DWORD {
                       // erase returns how many entries went, 0 or 1, which decides both whether
                       // the hive changed and the status.
                       changed = target.values.erase(folded) != 0;
                       return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
                     });
  });
}

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) noexcept {
  return RegistryCall([&]() -> DWORD {
    if (subKey == nullptr) return ERROR_INVALID_PARAMETER;
    SubkeyTarget target;
    // Asks for no rights: deleting a named subkey doesn't depend on those of the parent handle.
    // The handle's own key is treated separately below.
    DWORD status = ResolveSubkey(key, subKey, 0, target);
    if (status != ERROR_SUCCESS) return status;
    KeyReference& parent = target.parent;
    RegistryKeyPath& path = target.path;
    const std::vector<std::u16string>& names = target.names;
    // The key of the handle itself is deleted only through a handle that may.
    if (names.empty() && (parent.access & DELETE) == 0) return ERROR_ACCESS_DENIED;
    return UpdateKey(parent, [&](RegistryHive& hive, RegistryHiveKey&, bool& changed) -> DWORD {
      if (hive.Find(path) == nullptr) return ERROR_FILE_NOT_FOUND;
      // An empty path is the root, which can't be deleted. The subkey test runs in the same update
      // as the erase, so no subkey can be added between the two.
      if (path.empty() || hive.HasSubkeys(path)) return ERROR_ACCESS_DENIED;
      hive.Erase(path);
      changed = true;
      return ERROR_SUCCESS;
    });
  });
}

LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey) noexcept {
  return RegistryCall([&]() -> DWORD {
    SubkeyTarget target;
    // The rights are demanded of the handle passed in, whether the tree is a subkey or the key
    // itself. The roots hold KEY_ALL_ACCESS and pass.
    const DWORD status = ResolveSubkey(
        key, subKey, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, target);
    if (status != ERROR_SUCCESS) return status;
    KeyReference& parent = target.parent;
    const RegistryKeyPath& path = target.path;
    const std::vector<std::u16string>& names = target.names;
    return UpdateKey(parent, [&](RegistryHive& hive, RegistryHiveKey&, bool& changed) -> DWORD {
      if (hive.Find(path) == nullptr) return ERROR_FILE_NOT_FOUND;
      // No names means the handle's own key: its content goes and the key stays. This also covers
      // the roots, so a root is emptied but never erased.
      if (names.empty()) {
        hive.Clear(path);
      } else {
        hive.Erase(path);
      }
      changed = true;
      return ERROR_SUCCESS;
    });
  });
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD* reserved,
                      LPWSTR keyClass, DWORD* classLength, FILETIME* lastWriteTime) noexcept {
  return RegistryCall([&]() -> DWORD {
    if (name == nullptr || nameLength == nullptr || reserved != nullptr ||
        (keyClass != nullptr && classLength == nullptr)) {
      return ERROR_INVALID_PARAMETER;
    }
    KeyReference reference;
    DWORD status = ResolveWithAccess(key, KEY_ENUMERATE_SUB_KEYS, reference);
    if (status != ERROR_SUCCESS) return status;
    RegistryHiveSnapshot snapshot;
    const RegistryHiveKey* found = nullptr;
    status = ReadKey(reference, snapshot, found);
    if (status != ERROR_SUCCESS) return status;
    // The list is built anew from the current hive on each call, so an index isn't stable across
    // changes: once subkey 0 is deleted, the former subkey 1 answers to index 0. The pointers lead
    // into snapshot.
    const std::vector<const RegistryHiveKey*> subkeys = snapshot.hive->Subkeys(reference.path);
    if (index >= subkeys.size()) return ERROR_NO_MORE_ITEMS;
    // names holds the path from the root, so the last entry is the subkey's own name in its stored
    // case.
    const std::u16string& subkeyName = subkeys[index]->names.back();
    // Equality is too short as well, because of the NUL: "Run" needs *nameLength to be at least 4.
    if (*nameLength <= subkeyName.size()) return ERROR_MORE_DATA;
    // Both buffers are checked before either is written, so a failure leaves the caller's name and
    // lengths untouched.
    status = CheckClassBuffer(keyClass, classLength);
    if (status != ERROR_SUCCESS) return status;
    CopyName(subkeyName, name, nameLength);
    WriteEmptyClass(keyClass, classLength);
    if (lastWriteTime != nullptr) *lastWriteTime = snapshot.lastWriteTime;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, DWORD* valueNameLength,
                      DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) noexcept {
  return RegistryCall([&]() -> DWORD {
    if (valueName == nullptr || valueNameLength == nullptr || reserved != nullptr ||
        (data != nullptr && size == nullptr)) {
      return ERROR_INVALID_PARAMETER;
    }
    KeyReference reference;
    DWORD status = ResolveWithAccess(key, KEY_QUERY_VALUE, reference);
    if (status != ERROR_SUCCESS) return status;
    RegistryHiveSnapshot snapshot;
    const RegistryHiveKey* found = nullptr;
    status = ReadKey(reference, snapshot, found);
    if (status != ERROR_SUCCESS) return status;
    // Must precede std::next, which would otherwise step past the end of the map.
    if (index >= found->values.size()) return ERROR_NO_MORE_ITEMS;
    // Walks index entries from the start, so enumerating all n values takes steps in the order of
    // n squared.
    const RegistryHiveValue& value = std::next(found->values.begin(), index)->second;
    if (*valueNameLength <= value.name.size()) return ERROR_MORE_DATA;
    // Written before CopyValue can fail, so *valueNameLength then holds the name's length, no
    // longer the buffer's capacity. A caller that retries after short data must set it again.
    CopyName(value.name, valueName, valueNameLength);
    return CopyValue(value, type, data, size);
  });
}

LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, DWORD* classLength, DWORD* reserved,
                         DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* maxClassLength,
                         DWORD* values, DWORD* maxValueNameLength, DWORD* maxValueLength,
                         DWORD* securityDescriptorSize, FILETIME* lastWriteTime) noexcept {
  return RegistryCall([&]() -> DWORD {
    if (reserved != nullptr || (keyClass != nullptr && classLength == nullptr)) {
      return ERROR_INVALID_PARAMETER;
    }
    KeyReference reference;
    DWORD status = ResolveWithAccess(key, KEY_QUERY_VALUE, reference);
    if (status != ERROR_SUCCESS) return status;
    RegistryHiveSnapshot snapshot;
    const RegistryHiveKey* found = nullptr;
    status = ReadKey(reference, snapshot, found);
    if (status != ERROR_SUCCESS) return status;
    // Checked before any output is written, so a class buffer without room for the NUL leaves all
    // of them as they were.
    status = CheckClassBuffer(keyClass, classLength);
    if (status != ERROR_SUCCESS) return status;

    const std::vector<const RegistryHiveKey*> subkeys = snapshot.hive->Subkeys(reference.path);
    // The maxima start at 0 and stay there for a key without subkeys or values.
    std::size_t longestSubkey = 0;
    for (const RegistryHiveKey* subkey : subkeys) {
      longestSubkey = std::max(longestSubkey, subkey->names.back().size());
    }
    std::size_t longestName = 0;
    std::size_t longestData = 0;
    for (const auto& [folded, value] : found->values) {
      // Measures the name as stored, which is what RegEnumValueW copies out, not the folded map
      // key. A buffer for it needs one unit more than this maximum.
      longestName = std::max(longestName, value.name.size());
      longestData = std::max(longestData, value.data.size());
    }
    WriteEmptyClass(keyClass, classLength);
    if (subKeys != nullptr) *subKeys = static_cast<DWORD>(subkeys.size());
    if (maxSubKeyLength != nullptr) *maxSubKeyLength = static_cast<DWORD>(longestSubkey);
    if (maxClassLength != nullptr) *maxClassLength = 0;
    if (values != nullptr) *values = static_cast<DWORD>(found->values.size());
    if (maxValueNameLength != nullptr) *maxValueNameLength = static_cast<DWORD>(longestName);
    if (maxValueLength != nullptr) *maxValueLength = static_cast<DWORD>(longestData);
    if (securityDescriptorSize != nullptr) *securityDescriptorSize = 0;
    if (lastWriteTime != nullptr) *lastWriteTime = snapshot.lastWriteTime;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegFlushKey(HKEY key) noexcept {
  return RegistryCall([&]() -> DWORD {
    KeyReference reference;
    // No particular right is needed; any open handle or root will do.
    DWORD status = Resolve(key, reference);
    if (status != ERROR_SUCCESS) return status;
    RegistryHiveSnapshot snapshot;
    const RegistryHiveKey* found = nullptr;
    return ReadKey(reference, snapshot, found);
  });
}

LSTATUS CheckRegistryHive(HKEY root, std::string& path, std::size_t& line) noexcept {
  return RegistryCall([&]() -> DWORD {
    // Tested here because Resolve would also accept an ordinary open handle.
    if (root != HKEY_LOCAL_MACHINE && root != HKEY_CURRENT_USER) return ERROR_INVALID_HANDLE;
    KeyReference reference;
    const DWORD status = Resolve(root, reference);
    if (status != ERROR_SUCCESS) return status;
    // Set before the read, so the caller can name the file when reading it fails.
    path = reference.hivePath;
    RegistryHiveSnapshot snapshot;
    // Reads the file directly instead of through ReadKey, which has no way to pass the line number
    // back.
    return ReadRegistryHiveFile(reference.hivePath, reference.root, snapshot, &line);
  });
}

LSTATUS HoldRegistryHive(HKEY key) noexcept {
  return RegistryCall([&]() -> DWORD {
    KeyReference reference;
    // Neither rights nor the key's existence is checked here: the handle serves just to pick the
    // hive to hold.
    const DWORD status = Resolve(key, reference);
    if (status != ERROR_SUCCESS) return status;
    return HoldRegistryHiveFile(reference.hivePath, reference.root);
  });
}

}  // namespace win32
