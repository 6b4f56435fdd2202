/*
 * Keeps a registry root as one ordered map from folded key paths to keys, with no separate tree
 * links. Vector comparison sorts a path before its extensions, so a key's descendants follow it in
 * one unbroken run, and listing, testing and removing subkeys all scan that run. Create fills in
 * missing parents and Erase removes whole runs, so no key is left without its parent. No locking
 * is done here.
 */
#include "win32/registry_hive.h"

#include <iterator>
#include <utility>

#include "win32/registry_name.h"

namespace win32 {
namespace {

// True when path lies below (or is) ancestor.
bool IsWithin(const RegistryKeyPath& path, const RegistryKeyPath& ancestor) {
  if (path.size() < ancestor.size()) return false;
  for (std::size_t i = 0; i < ancestor.size(); ++i) {
    if (path[i] != ancestor[i]) return false;
  }
  return true;
}

}  // namespace

RegistryHive::RegistryHive() { keys_.emplace(RegistryKeyPath(), RegistryHiveKey()); }

const RegistryHiveKey* RegistryHive::Find(const RegistryKeyPath& path) const {
  const auto found = keys_.find(path);
  return found == keys_.end() ? nullptr : &found->second;
}

RegistryHiveKey* RegistryHive::Find(const RegistryKeyPath& path) {
  const auto found = keys_.find(path);
  return found == keys_.end() ? nullptr : &found->second;
}

RegistryHiveKey& RegistryHive::Create(const RegistryKeyPath& path,
                                      const std::vector<std::u16string>& names, bool& created) {
  created = false;
  RegistryKeyPath partial;
  std::vector<std::u16string> partialNames;
  RegistryHiveKey* key = &keys_.at(partial);
  // An empty path skips the loop and yields the root, with created still false.
  for (std::size_t i = 0; i < path.size(); ++i) {
    partial.push_back(path[i]);
    const auto [place, inserted] = keys_.try_emplace(partial);
    if (inserted) {
      // A new key below an existing one takes the existing names above it.
      place->second.names = key->names;
      place->second.names.push_back(names[i]);
    }
    // The last step decides: for a path a, b where only a exists, this is false after a and true
    // after b.
    created = inserted;
    key = &place->second;
  }
  return *key;
}

std::vector<const RegistryHiveKey*> RegistryHive::Subkeys(const RegistryKeyPath& path) const {
  std::vector<const RegistryHiveKey*> subkeys;
  // The path itself need not be in the map. With keys a, a/b, a/b/c, a/d and e, listing a starts
  // at a/b, skips a/b/c, takes a/d and stops at e.
  auto at = keys_.upper_bound(path);
  // Each subkey is followed by its own descendants, then by the next subkey.
  while (at != keys_.end() && IsWithin(at->first, path)) {
    const RegistryKeyPath& subkey = at->first;
    subkeys.push_back(&at->second);
    ++at;
    while (at != keys_.end() && IsWithin(at->first, subkey)) ++at;
  }
  return subkeys;
}

bool RegistryHive::HasSubkeys(const RegistryKeyPath& path) const {
  // One look is enough, since the first descendant would sort directly after the path.
  const auto next = keys_.upper_bound(path);
  return next != keys_.end() && IsWithin(next->first, path);
}

void RegistryHive::Clear(const RegistryKeyPath& path) {
  const auto key = keys_.find(path);
  if (key == keys_.end()) return;
  key->second.values.clear();
  auto last = std::next(key);
  while (last != keys_.end() && IsWithin(last->first, path)) ++last;
  keys_.erase(std::next(key), last);
}

void RegistryHive::Erase(const RegistryKeyPath& path) {
  Clear(path);
  // Clear has already removed the descendants, so this leaves no orphans; the root must stay
  // because Create starts from it.
  if (!path.empty()) keys_.erase(path);
}

bool operator==(const RegistryHiveValue& a, const RegistryHiveValue& b) {
  return a.name == b.name && a.type == b.type && a.data == b.data;
}

bool operator==(const RegistryHiveKey& a, const RegistryHiveKey& b) {
  return a.names == b.names && a.values == b.values;
}

bool operator==(const RegistryHive& a, const RegistryHive& b) { return a.keys_ == b.keys_; }

void SetRegistryHiveValue(RegistryHiveKey& key, std::u16string_view name, DWORD type,
                          std::vector<BYTE> data) {
  const auto [place, inserted] = key.values.try_emplace(FoldRegistryName(name));
  if (inserted) place->second.name = std::u16string(name);
  place->second.type = type;
  place->second.data = std::move(data);
}

}  // namespace win32
