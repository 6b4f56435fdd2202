#include "base/json/json_arena.h"

#include <new>

namespace {

constexpr std::size_t kLargestBlock = std::size_t{1} << JSONArena::kBlockAlignmentLog2;
// The first block suits a small document (an error document of a server).
constexpr std::size_t kFirstBlock = 4 * 1024;
constexpr std::align_val_t kBlockAlignment{kLargestBlock};
// The room a block's header takes (BlockHeader: three pointers' worth).
constexpr std::size_t kHeader = 3 * sizeof(void*);
constexpr std::size_t kMostSpareBlocks = 8 * 1024 * 1024 / kLargestBlock;

// The largest blocks that released trees let go of, for the next trees of
// any thread.
class SpareBlocks {
 public:
  // A spare block, or null.
  void* Take() noexcept {
    std::lock_guard<std::mutex> hold(lock_);
    Spare* const taken = first_;
    if (taken != nullptr) {
      first_ = taken->next;
      --count_;
    }
    return taken;
  }
  // Keeps the block, unless enough are kept: then frees it.
  void Put(void* block) noexcept {
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (count_ < kMostSpareBlocks) {
        first_ = ::new (block) Spare{first_};
        ++count_;
        return;
      }
    }
    ::operator delete(block, kBlockAlignment);
  }

 private:
  struct Spare {
    Spare* next;
  };
  std::mutex lock_;
  Spare* first_ = nullptr;
  std::size_t count_ = 0;
};

// Never ended, so that trees released while the process exits still find it.
SpareBlocks& Spares() {
  static SpareBlocks* const spares = new SpareBlocks;
  return *spares;
}

// The values ended on this thread under a ReleaseScope, all of one arena.
struct PendingEnds {
  bool active = false;
  JSONArena* arena = nullptr;
  std::size_t count = 0;
};
thread_local PendingEnds pending;

}  // namespace

void JSONArena::ObjectEnded() noexcept {
  if (pending.active) {
    if (pending.arena == nullptr) pending.arena = this;
    if (pending.arena == this) {
      ++pending.count;
      return;
    }
  }
  Drop(1);
}

JSONArena::ReleaseScope::ReleaseScope() noexcept : outermost_(!pending.active) {
  pending.active = true;
}

JSONArena::ReleaseScope::~ReleaseScope() {
  if (!outermost_) return;
  JSONArena* const arena = pending.arena;
  const std::size_t count = pending.count;
  pending = PendingEnds();
  if (arena != nullptr && count != 0) arena->Drop(count);
}

JSONArena* JSONArena::Open() { return new JSONArena; }

void* JSONArena::NodeRoom(std::size_t size) {
  if (open_) return CutAny(size);
  std::lock_guard<std::mutex> hold(lock_);
  return CutAny(size);
}

void* JSONArena::CutAny(std::size_t size) {
  // Large room would leave most of a block unused.
  return size <= kLargestBlock / 4 ? Cut(size) : Large(size);
}

void* JSONArena::Large(std::size_t size) {
  if (size > static_cast<std::size_t>(-1) - kHeader) throw std::bad_alloc();
  char* const block = static_cast<char*>(::operator new(kHeader + size));
  large_ = ::new (block) BlockHeader{this, large_, kHeader + size};
  return block + kHeader;
}

void JSONArena::Grow(std::size_t size) {
  static_assert(sizeof(BlockHeader) <= kHeader);
  const std::size_t header = kHeader;
  if (size > kLargestBlock - header) throw std::bad_alloc();
  std::size_t capacity = kLargestBlock;
  void* block = Spares().Take();
  if (block == nullptr) {
    if (last_ == nullptr && size <= kFirstBlock - header) capacity = kFirstBlock;
    block = ::operator new(capacity, kBlockAlignment);
  }
  last_ = ::new (block) BlockHeader{this, last_, capacity};
  next_ = static_cast<char*>(block) + header;
  end_ = static_cast<char*>(block) + capacity;
}

void JSONArena::Free() noexcept {
  for (BlockHeader* block = last_; block != nullptr;) {
    BlockHeader* const previous = block->previous;
    if (block->capacity == kLargestBlock) {
      Spares().Put(block);
    } else {
      ::operator delete(block, kBlockAlignment);
    }
    block = previous;
  }
  for (BlockHeader* block = large_; block != nullptr;) {
    BlockHeader* const previous = block->previous;
    ::operator delete(block);
    block = previous;
  }
  delete this;
}
