// The thread-safe reference count that shared objects use: copies of one
// count share a heap block holding the number of copies. The number changes
// with atomic operations, so copies may be made and dropped on several
// threads at once without a lock; dropping a share and learning whether it
// was the last is one indivisible step.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

template <class T>
class SharingPtr;

// Storage that hands out room for shared objects together with their count
// blocks (an arena): the last holder of such an object ends it in place and
// then tells the storage, which may give the room back or keep it until every
// object placed in it has ended. ObjectEnded may be called on any thread.
//
// The storage's room comes in aligned blocks of 2^n bytes, each of which
// starts with the storage's address, so that a count block finds its storage
// from its own address and n, without storing a pointer per object.
class SharedObjectStorage {
 public:
  virtual void ObjectEnded() noexcept = 0;

 protected:
  ~SharedObjectStorage() = default;
};

class SharedReferenceCount {
 public:
  // A fresh block with count 1.
  SharedReferenceCount() : block_(new Block) {}
  // Shares the other's block (count + 1).
  SharedReferenceCount(const SharedReferenceCount& other) noexcept : block_(other.block_) {
    Share(block_);
  }
  // Takes the other's share over without changing the count; the other then
  // holds nothing (see ReleaseIsLast).
  SharedReferenceCount(SharedReferenceCount&& other) noexcept
      : block_(std::exchange(other.block_, nullptr)) {}
  // Shares the other's block and releases the old one; assigning a count to
  // itself, or to a copy of itself, leaves the count unchanged.
  SharedReferenceCount& operator=(const SharedReferenceCount& other) noexcept {
    // Taking the new share before dropping the old keeps self-assignment safe.
    Block* const old = block_;
    Share(other.block_);
    block_ = other.block_;
    Drop(old);
    return *this;
  }
  // Takes the other's share over and releases the old one.
  SharedReferenceCount& operator=(SharedReferenceCount&& other) noexcept {
    if (this != &other) Drop(std::exchange(block_, std::exchange(other.block_, nullptr)));
    return *this;
  }
  ~SharedReferenceCount() { Drop(block_); }

  // True exactly when this is the only copy (also for a count that holds
  // nothing).
  bool IsUnique() const noexcept {
    return block_ == nullptr || block_->count.load(std::memory_order_acquire) == 1;
  }

  // Exchanges the blocks of two counts, without synchronisation: each count
  // object is used by one thread at a time.
  void Swap(SharedReferenceCount& other) noexcept { std::swap(block_, other.block_); }

  // Gives up this copy's share in one indivisible step and tells whether it
  // was the last one, in which case the block is gone (unless it shares its
  // allocation with the object, see below). Exactly one of the
  // copies that end concurrently sees true, so an owner deletes its shared
  // object when this answers true. Afterwards this count holds nothing, as
  // one that was moved from: it may be destroyed, assigned to, swapped,
  // copied (the copy holds nothing either) or released again (false).
  bool ReleaseIsLast() noexcept { return Drop(std::exchange(block_, nullptr)); }

 private:
  // SharingPtr's MakeSharing puts the object in the block's allocation.
  template <class T>
  friend class SharingPtr;

  // Where the block lives and who gives its room back.
  enum class Placement : std::uint8_t {
    // An allocation of its own; the object is elsewhere.
    kAlone,
    // The shared object lives in the same allocation, behind the block: the
    // last holder ends the object and then frees the allocation, which
    // starts at the block (AllocationWithObject).
    kWithObject,
    // Block and object are in room of a SharedObjectStorage, whose address
    // starts the aligned block that holds them (StorageWithObject): the last
    // holder ends the object and then tells the storage.
    kInStorage,
  };

  struct Block {
    std::atomic<std::int32_t> count{1};
    Placement placement = Placement::kAlone;
    // For kInStorage: n of the storage's 2^n-byte aligned blocks.
    std::uint8_t storageAlignmentLog2 = 0;
  };

  // Where an object of the given alignment starts behind a block.
  static constexpr std::size_t ObjectOffset(std::size_t alignment) noexcept {
    return (sizeof(Block) + alignment - 1) / alignment * alignment;
  }

  // A count over a fresh block at the start of `allocation`, which has room
  // for an object at ObjectOffset.
  static SharedReferenceCount PlacedAt(void* allocation) noexcept {
    Block* block = ::new (allocation) Block;
    block->placement = Placement::kWithObject;
    return SharedReferenceCount(block);
  }

  // A count over a fresh block at the start of `room`, which a storage of
  // 2^alignmentLog2-byte blocks gave, with room for an object at
  // ObjectOffset.
  static SharedReferenceCount PlacedIn(void* room, unsigned alignmentLog2) noexcept {
    Block* block = ::new (room) Block;
    block->placement = Placement::kInStorage;
    block->storageAlignmentLog2 = static_cast<std::uint8_t>(alignmentLog2);
    return SharedReferenceCount(block);
  }

  explicit SharedReferenceCount(Block* block) noexcept : block_(block) {}

  // The allocation that holds the block and the object, or null when the
  // block is an allocation of its own (or there is none).
  void* AllocationWithObject() const noexcept {
    return block_ != nullptr && block_->placement == Placement::kWithObject ? block_ : nullptr;
  }

  // The storage that holds the block and the object, or null.
  SharedObjectStorage* StorageWithObject() const noexcept {
    if (block_ == nullptr || block_->placement != Placement::kInStorage) return nullptr;
    const std::uintptr_t mask = (std::uintptr_t{1} << block_->storageAlignmentLog2) - 1;
    return *reinterpret_cast<SharedObjectStorage* const*>(reinterpret_cast<std::uintptr_t>(block_) &
                                                           ~mask);
  }

  static void Share(Block* block) noexcept {
    // A new share is made from an existing one, which keeps the block alive:
    // no ordering is needed.
    if (block != nullptr) block->count.fetch_add(1, std::memory_order_relaxed);
  }

  // Drops a share; true when it was the last, after freeing the block. The
  // release orders this holder's use of the shared object before the last
  // holder's deletion of it, which the acquire completes. A holder that sees
  // the count at 1 is the only one: no other copy is left to share from, so
  // the count cannot change, and it is the last without changing it.
  static bool Drop(Block* block) noexcept {
    if (block == nullptr) return false;
    if (block->count.load(std::memory_order_acquire) != 1 &&
        block->count.fetch_sub(1, std::memory_order_acq_rel) != 1) {
      return false;
    }
    if (block->placement == Placement::kAlone) delete block;
    return true;
  }

  Block* block_;
};

inline void swap(SharedReferenceCount& a, SharedReferenceCount& b) noexcept { a.Swap(b); }
