// The contents of one registry root in memory: its keys, each with its
// values. For the registry's own sources; the hive file format is in
// registry_hive_format.h.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win32/win32_types.h"

namespace win32 {

// A key path as folded names (FoldRegistryName); the root is the empty path.
using RegistryKeyPath = std::vector<std::u16string>;

struct RegistryHiveValue {
  std::u16string name;  // as created
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct RegistryHiveKey {
  std::vector<std::u16string> names;                   // the path's names as created
  std::map<std::u16string, RegistryHiveValue> values;  // by folded name
};

// Every key of a root, in the order of their folded paths, which is the
// order of a walk that visits a key, then each subkey in case-folded order.
// Every key's parent is in the hive; the root always is.
class RegistryHive {
 public:
  RegistryHive();

  // The key at the folded path, or null.
  const RegistryHiveKey* Find(const RegistryKeyPath& path) const;
  RegistryHiveKey* Find(const RegistryKeyPath& path);

  // The key at the path, made with every missing key on its way, each named
  // as in `names` (the path's names as given; `names` and `path` have the
  // same length). created tells whether the key itself was missing.
  RegistryHiveKey& Create(const RegistryKeyPath& path, const std::vector<std::u16string>& names,
                          bool& created);

  // The key's direct subkeys, in case-folded order.
  std::vector<const RegistryHiveKey*> Subkeys(const RegistryKeyPath& path) const;
  bool HasSubkeys(const RegistryKeyPath& path) const;

  // Removes the key's values and every key below it; the key stays.
  void Clear(const RegistryKeyPath& path);
  // Removes the key and everything below it; the root is cleared instead.
  void Erase(const RegistryKeyPath& path);

  const std::map<RegistryKeyPath, RegistryHiveKey>& Keys() const noexcept { return keys_; }

  friend bool operator==(const RegistryHive& a, const RegistryHive& b);

 private:
  std::map<RegistryKeyPath, RegistryHiveKey> keys_;
};

bool operator==(const RegistryHiveValue& a, const RegistryHiveValue& b);
bool operator==(const RegistryHiveKey& a, const RegistryHiveKey& b);

// Sets the value in the key: a value of the same folded name keeps its name
// and takes the type and data.
void SetRegistryHiveValue(RegistryHiveKey& key, std::u16string_view name, DWORD type,
                          std::vector<BYTE> data);

// A hive as its file held it when it was read, shared with the other
// readers of that state.
struct RegistryHiveSnapshot {
  std::shared_ptr<const RegistryHive> hive;
  // The file's modification time; zero for a hive without a file.
  FILETIME lastWriteTime{};
};

}  // namespace win32
