#include "win32/kernel_object.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "win32/error_codes.h"
#include "win32/last_error.h"

namespace win32 {
namespace {

// Handle values are multiples of four starting at four, as on Windows; the
// slot of handle h is h / 4 - 1. Freed slots are reused, the last freed
// first.
//
// Looking a handle up takes no lock, since every read, write and seek of a
// file does it: slots never move (they live in segments of doubling size,
// which are added but never freed), and a lookup announces itself in the
// slot's reader count before it reads the slot. Opening and closing, which
// are rare, are serialised by a mutex; a close empties the slot and waits
// for the lookups already inside it to take their reference, so the object
// is never released under a lookup's feet.
class HandleTable {
 public:
  HANDLE Insert(std::shared_ptr<KernelObject> object) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = used_;
      if (SlotAt(index, true) == nullptr) throw std::bad_alloc();
      free_.reserve(used_ + 1);  // so that a later close cannot fail
      ++used_;
    }
    Slot& slot = *SlotAt(index, false);
    KernelObject* const raw = object.get();
    // No lookup reads the object while the slot shows none.
    slot.object = std::move(object);
    slot.present.store(raw);
    return reinterpret_cast<HANDLE>((index + 1) * 4);
  }

  std::shared_ptr<KernelObject> Find(HANDLE handle) noexcept {
    Slot* slot = SlotOf(handle);
    if (slot == nullptr) return nullptr;
    slot->readers.fetch_add(1);
    std::shared_ptr<KernelObject> object;
    if (slot->present.load() != nullptr) object = slot->object;
    slot->readers.fetch_sub(1);
    return object;
  }

  std::shared_ptr<KernelObject> Remove(HANDLE handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot* slot = SlotOf(handle);
    if (slot == nullptr || slot->present.exchange(nullptr) == nullptr) return nullptr;
    // A lookup that saw the object before the exchange is still counted;
    // once none is left, every such lookup holds its own reference.
    while (slot->readers.load() != 0) std::this_thread::yield();
    free_.push_back(IndexOf(handle));
    return std::move(slot->object);
  }

 private:
  struct Slot {
    std::atomic<KernelObject*> present{nullptr};
    std::atomic<std::uint32_t> readers{0};
    std::shared_ptr<KernelObject> object;
  };

  // Segment k holds kFirstSegment << k slots, from kFirstSegment * (2^k - 1).
  static constexpr std::size_t kFirstSegment = 64;
  static constexpr int kSegments = 32;

  static std::size_t IndexOf(HANDLE handle) {
    return reinterpret_cast<std::uintptr_t>(handle) / 4 - 1;
  }

  // The slot of a handle value, or null for a value that names none.
  Slot* SlotOf(HANDLE handle) noexcept {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    if (value == 0 || value % 4 != 0) return nullptr;
    return SlotAt(value / 4 - 1, false);
  }

  // The slot at an index; with `grow` its segment is made when missing
  // (under the mutex). Null when the segment does not exist (or cannot be
  // made).
  Slot* SlotAt(std::size_t index, bool grow) noexcept {
    const std::size_t q = index / kFirstSegment + 1;
    const int k = std::bit_width(q) - 1;
    if (k >= kSegments) return nullptr;
    Slot* segment = segments_[k].load(std::memory_order_acquire);
    if (segment == nullptr) {
      if (!grow) return nullptr;
      segment = new (std::nothrow) Slot[kFirstSegment << k];
      if (segment == nullptr) return nullptr;
      segments_[k].store(segment, std::memory_order_release);
    }
    return segment + (index - kFirstSegment * ((std::size_t{1} << k) - 1));
  }

  std::mutex mutex_;
  std::atomic<Slot*> segments_[kSegments] = {};
  std::size_t used_ = 0;  // slots handed out so far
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
