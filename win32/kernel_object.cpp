#include "win32/kernel_object.h"

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "win32/error_codes.h"
#include "win32/last_error.h"

namespace win32 {
namespace {

// Handle values are multiples of four starting at four, as on Windows; the
// slot of handle h is h / 4 - 1. Freed slots are reused.
class HandleTable {
 public:
  HANDLE Insert(std::shared_ptr<KernelObject> object) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
      slots_[slot] = std::move(object);
    } else {
      free_.reserve(slots_.size() + 1);  // so that a later close cannot fail
      slots_.push_back(std::move(object));
      slot = slots_.size() - 1;
    }
    return reinterpret_cast<HANDLE>((slot + 1) * 4);
  }

  std::shared_ptr<KernelObject> Find(HANDLE handle) {
    std::size_t slot;
    if (!SlotOf(handle, slot)) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    if (slot >= slots_.size()) return nullptr;
    return slots_[slot];
  }

  std::shared_ptr<KernelObject> Remove(HANDLE handle) {
    std::size_t slot;
    if (!SlotOf(handle, slot)) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    if (slot >= slots_.size() || slots_[slot] == nullptr) return nullptr;
    free_.push_back(slot);
    return std::exchange(slots_[slot], nullptr);
  }

 private:
  static bool SlotOf(HANDLE handle, std::size_t& slot) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    if (value == 0 || value % 4 != 0) return false;
    slot = value / 4 - 1;
    return true;
  }

  std::mutex mutex_;
  std::vector<std::shared_ptr<KernelObject>> slots_;
  std::vector<std::size_t> free_;
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable();  // outlives every static destructor
  return *table;
}

}  // namespace

HANDLE NewHandle(std::shared_ptr<KernelObject> object) noexcept {
  try {
    return Table().Insert(std::move(object));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

std::shared_ptr<KernelObject> ObjectFromHandle(HANDLE handle) noexcept {
  return Table().Find(handle);
}

BOOL CloseHandle(HANDLE handle) noexcept {
  // The calling thread's pseudo handle (GetCurrentThread) needs no closing.
  if (handle == reinterpret_cast<HANDLE>(~std::uintptr_t{1})) return TRUE;
  std::shared_ptr<KernelObject> object = Table().Remove(handle);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  object.reset();  // outside the table's lock: a destructor may take time
  return TRUE;
}

}  // namespace win32
