// ParserStack: a stack of fixed-size entries in a chain of blocks.
//
// The first block is storage given by the owner (a parser's inline array);
// when it is full the stack continues in heap blocks, each twice the byte
// size of the block before it. A heap block emptied by Pop is kept as the
// spare for the next growth (one at most); Clear frees every heap block.
// Entries grow from a block's end towards its begin.
#pragma once

#include <cstddef>
#include <cstdint>

class ParserStack {
 public:
  // An empty stack over [inlineBegin, inlineEnd), whose whole entries are
  // used (a trailing part smaller than an entry is left alone). The storage
  // must be aligned for the entries and outlive the stack. entrySize > 0.
  ParserStack(void* inlineBegin, void* inlineEnd, std::size_t entrySize) noexcept;
  ParserStack(const ParserStack&) = delete;
  ParserStack& operator=(const ParserStack&) = delete;
  // Clears.
  ~ParserStack();

  // A new top entry, for the caller to fill. Growing may throw
  // std::bad_alloc, leaving the stack as it was.
  void* Push();
  // Removes the top n entries; n at or above the count clears.
  void Pop(std::size_t n) noexcept;
  // Removes every entry and frees every heap block, the spare included.
  void Clear() noexcept;

  // The top entry, or null when the stack is empty.
  void* Top() const noexcept { return count_ != 0 ? top_ : nullptr; }
  std::size_t Count() const noexcept { return count_; }
  bool IsEmpty() const noexcept { return count_ == 0; }

  // Entries that the block holding the top position can hold.
  std::size_t CurrentBlockEntries() const noexcept;
  // Whether an emptied heap block is kept for reuse.
  bool HasSpareBlock() const noexcept { return spare_ != nullptr; }

 private:
  struct Block {
    std::uint8_t* begin;
    std::uint8_t* end;
    Block* previous;
  };

  static Block* AllocateBlock(std::size_t bytes, Block* previous);
  static void FreeBlock(Block* block) noexcept;

  Block first_;
  std::size_t entrySize_;
  Block* current_;
  Block* spare_ = nullptr;
  std::size_t count_ = 0;
  std::uint8_t* top_;
};
