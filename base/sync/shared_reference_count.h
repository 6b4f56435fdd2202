// The thread-safe reference count that shared objects use: copies of one
// count share a heap block holding the number of copies and a lock.
#pragma once

#include <cstdint>
#include <utility>

class SharedReferenceCount {
 public:
  // A fresh block with count 1.
  SharedReferenceCount();
  // Shares the other's block (count + 1).
  SharedReferenceCount(const SharedReferenceCount& other) noexcept;
  // Shares the other's block and releases the old one; assigning a count to
  // itself, or to a copy of itself, leaves the count unchanged.
  SharedReferenceCount& operator=(const SharedReferenceCount& other) noexcept;
  ~SharedReferenceCount() { Release(); }

  // True exactly when this is the only copy.
  bool IsUnique() const noexcept;

  // Exchanges the blocks of two counts, without locking: each count object is
  // used by one thread at a time.
  void Swap(SharedReferenceCount& other) noexcept { std::swap(block_, other.block_); }

  // Gives up this copy's share in one locked step and tells whether it was
  // the last one, in which case the block is gone. Exactly one of the copies
  // that end concurrently sees true, so an owner deletes its shared object
  // when this answers true. Afterwards this count holds nothing: it may only
  // be destroyed, assigned to or swapped.
  bool ReleaseIsLast() noexcept;

 private:
  struct Block;

  // Drops this copy's share (as ReleaseIsLast, ignoring the answer).
  void Release() noexcept { ReleaseIsLast(); }

  static void Share(Block* block) noexcept;
  static bool Drop(Block* block) noexcept;

  Block* block_;
};

inline void swap(SharedReferenceCount& a, SharedReferenceCount& b) noexcept { a.Swap(b); }
