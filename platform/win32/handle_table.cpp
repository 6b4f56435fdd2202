/*
 * Maps integer handle values to shared objects in one process-wide table guarded by a mutex.
 * InsertHandle adds an entry, FindHandleObject hands out a further reference, and RemoveHandle
 * takes the entry out, which CloseHandle builds on. Dropping an entry ends the object only when no
 * caller still holds a reference.
 */
#include "platform/win32/handle_table.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/win32/error_codes.h"
#include "platform/win32/last_error.h"

namespace win32 {
namespace {

struct Table {
  std::mutex lock;
  std::unordered_map<std::uintptr_t, std::shared_ptr<HandleObject>> objects;
  // Handle values go up in steps of 4 as on Windows and are never reused.
  std::uintptr_t next = 4;
};

Table& TheTable() {
  // Never destroyed: handles still open at exit outlive every other static.
  static Table* const table = new Table;
  return *table;
}

}  // namespace

void SetInvalidHandleError() noexcept { SetLastError(ERROR_INVALID_HANDLE); }

HANDLE InsertHandle(std::shared_ptr<HandleObject> object) noexcept {
  Table& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  try {
    const std::uintptr_t value = table.next;
    table.objects.emplace(value, std::move(object));
    // Moves on only after the insertion succeeded, so a failed one uses up no value. The first
    // handles are 4, 8 and 12.
    table.next += 4;
    return reinterpret_cast<HANDLE>(value);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

std::shared_ptr<HandleObject> FindHandleObject(HANDLE handle) noexcept {
  Table& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  const auto found = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  // Leaves the last error alone; LookupHandle sets it for its callers.
  if (found == table.objects.end()) return nullptr;
  // The reference is copied while the lock is held, so a concurrent close cannot destroy the
  // object before the caller has its share.
  return found->second;
}

std::shared_ptr<HandleObject> RemoveHandle(HANDLE handle, bool closedByCloseHandle) noexcept {
  Table& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  const auto found = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  if (found == table.objects.end()) return nullptr;
  // On a mismatch the entry stays in the table, and the object's own close function can still
  // remove it.
  if (found->second->ClosedByCloseHandle() != closedByCloseHandle) return nullptr;
  // Taking the reference out before the erase keeps the object's destructor from running under the
  // table lock.
  std::shared_ptr<HandleObject> object = std::move(found->second);
  table.objects.erase(found);
  return object;
}

BOOL CloseHandle(HANDLE handle) noexcept {
  std::shared_ptr<HandleObject> object = RemoveHandle(handle, true);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

}  // namespace win32
