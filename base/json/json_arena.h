// JSONArena: the storage of one document's tree. The values, their count
// blocks, the objects' members and the arrays' elements are cut from blocks
// of 64 KiB in turn (the first one smaller, for the many small documents), so
// that building a tree makes one allocation per 64 KiB instead of one or two
// per value, and releasing it frees those blocks once the last value placed
// in the arena has ended. The blocks are aligned to their size and start with
// the arena's address, so that a value's count block, and a container placed
// in the arena, finds its arena (see SharedObjectStorage and Holding).
//
// Blocks that a released tree lets go of are kept for the next trees, up to
// 8 MiB in the process, about what the C library kept before of the small
// blocks of a tree of one value per allocation. Given back to the C library,
// they would join its free top and be returned to the system at once, and
// the next tree would fault every page in again.
//
// The arena counts the values that live in it, plus one hold for its maker
// (Open); ObjectEnded and Release drop one each, on any thread, and the last
// one frees the blocks. Room for members and elements is not counted: it
// ends with its container, which is counted. Room is never given back one
// piece at a time: a block of members or a value that ends leaves its room
// unused until the whole arena goes.
//
// While the arena is open, only the thread of its maker cuts room from it.
// Once closed, room for members and elements that are added later is cut
// under a lock, as two containers of one tree may then change on two threads
// at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "base/sync/shared_reference_count.h"

class JSONArena final : public SharedObjectStorage {
 public:
  // The blocks are 2^kBlockAlignmentLog2 bytes at most, aligned to that.
  static constexpr unsigned kBlockAlignmentLog2 = 16;

  // A new, open arena, held by the caller (give the hold up with Release).
  static JSONArena* Open();

  JSONArena(const JSONArena&) = delete;
  JSONArena& operator=(const JSONArena&) = delete;

  // Room for one value and its count block, counted as a living value;
  // aligned like a pointer. Only while open.
  void* Room(std::size_t size) {
    void* const room = Cut(size);
    live_.fetch_add(1, std::memory_order_relaxed);
    return room;
  }

  // Room for a container's members or elements, aligned like a
  // pointer; not counted. Room larger than a block's is an allocation of its
  // own, freed with the arena.
  void* NodeRoom(std::size_t size);

  // The arena whose block holds `address`, which lies in room that Room
  // gave (a value placed in the arena, or a part of one).
  static JSONArena& Holding(const void* address) noexcept {
    const std::uintptr_t mask = (std::uintptr_t{1} << kBlockAlignmentLog2) - 1;
    const auto* block =
        reinterpret_cast<const BlockHeader*>(reinterpret_cast<std::uintptr_t>(address) & ~mask);
    return static_cast<JSONArena&>(*block->arena);
  }

  // From now on room is cut under the lock.
  void Close() noexcept { open_ = false; }

  // Gives up the hold of Open.
  void Release() noexcept { Drop(1); }

  void ObjectEnded() noexcept override;

  // While one lives, the values of one arena that end on this thread are
  // counted here and dropped from the arena's count in one step as it ends,
  // so that releasing a tree does not change a shared count once per value.
  // The arena cannot go before that step, as its count stays above what is
  // really left. Nested scopes leave the outermost one in charge.
  class ReleaseScope {
   public:
    ReleaseScope() noexcept;
    ~ReleaseScope();
    ReleaseScope(const ReleaseScope&) = delete;
    ReleaseScope& operator=(const ReleaseScope&) = delete;

   private:
    bool outermost_;
  };

 private:
  // The start of every block.
  struct BlockHeader {
    SharedObjectStorage* arena;
    BlockHeader* previous;
    std::size_t capacity;
  };

  JSONArena() = default;
  ~JSONArena() = default;

  void* CutAny(std::size_t size);
  void* Cut(std::size_t size) {
    size = (size + kAlignment - 1) & ~(kAlignment - 1);
    if (static_cast<std::size_t>(end_ - next_) < size) Grow(size);
    char* const room = next_;
    next_ += size;
    return room;
  }
  // Starts a new block with room for `size` bytes; throws std::bad_alloc
  // when that is more than a block holds.
  void Grow(std::size_t size);
  // Room in an allocation of its own, on the list of large ones.
  void* Large(std::size_t size);
  void Free() noexcept;
  void Drop(std::size_t count) noexcept {
    if (live_.fetch_sub(count, std::memory_order_acq_rel) == count) Free();
  }

  static constexpr std::size_t kAlignment = alignof(void*);

  char* next_ = nullptr;
  char* end_ = nullptr;
  BlockHeader* last_ = nullptr;
  BlockHeader* large_ = nullptr;
  bool open_ = true;
  std::atomic<std::size_t> live_{1};
  std::mutex lock_;
};
