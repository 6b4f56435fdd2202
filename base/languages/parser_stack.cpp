/*
 * Stores fixed-size entries in blocks that fill from end down to begin, first in the caller's
 * inline storage, then in heap blocks at least twice as large as the one before. Growth moves no
 * entry, so a pointer from Push stays valid until its entry is popped. One emptied block is kept
 * as a spare, so crossing a block border back and forth need not allocate each time.
 */
#include "base/languages/parser_stack.h"

#include <cstddef>
#include <limits>
#include <new>

namespace {

// Heap blocks start with their header; the entries follow at this offset,
// which keeps them aligned for any type.
constexpr std::size_t kHeaderBytes =
    (sizeof(void*) * 3 + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
    alignof(std::max_align_t);

}  // namespace

ParserStack::ParserStack(void* inlineBegin, void* inlineEnd, std::size_t entrySize) noexcept
    : entrySize_(entrySize != 0 ? entrySize : 1) {
  auto* begin = static_cast<std::uint8_t*>(inlineBegin);
  auto* end = static_cast<std::uint8_t*>(inlineEnd);
  std::size_t bytes = begin != nullptr && begin < end ? static_cast<std::size_t>(end - begin) : 0;
  // Cutting off the odd tail lets top_ meet begin exactly when the block is full: 100 bytes with
  // 24-byte entries leave 96.
  bytes -= bytes % entrySize_;
  first_ = Block{begin, begin + bytes, nullptr};
  current_ = &first_;
  top_ = first_.end;
}

ParserStack::~ParserStack() { Clear(); }

ParserStack::Block* ParserStack::AllocateBlock(std::size_t bytes, Block* previous) {
  if (bytes > std::numeric_limits<std::size_t>::max() - kHeaderBytes) throw std::bad_alloc();
  auto* raw = static_cast<std::uint8_t*>(::operator new(kHeaderBytes + bytes));
  return new (raw) Block{raw + kHeaderBytes, raw + kHeaderBytes + bytes, previous};
}

void ParserStack::FreeBlock(Block* block) noexcept {
  block->~Block();
  ::operator delete(static_cast<void*>(block));
}

void* ParserStack::Push() {
  if (top_ == current_->begin) {
    // The spare's previous is already current_, because Pop replaces the spare at each step back.
    Block* next = spare_;
    if (next == nullptr) {
      std::size_t bytes = static_cast<std::size_t>(current_->end - current_->begin);
      if (bytes > std::numeric_limits<std::size_t>::max() / 2) throw std::bad_alloc();
      bytes *= 2;
      // An empty first block still grows by whole entries.
      if (bytes < entrySize_ * 8) bytes = entrySize_ * 8;
      next = AllocateBlock(bytes, current_);
    }
    spare_ = nullptr;
    current_ = next;
    top_ = next->end;
  }
  top_ -= entrySize_;
  ++count_;
  return top_;
}

void ParserStack::Pop(std::size_t n) noexcept {
  if (n == 0) return;
  if (n >= count_) {
    Clear();
    return;
  }
  count_ -= n;
  std::size_t bytes = n * entrySize_;
  // With 8-byte entries, four in the first block and three in the second, popping five takes 24
  // bytes here and leaves 16 for the first block.
  while (current_->previous != nullptr &&
         bytes >= static_cast<std::size_t>(current_->end - top_)) {
    bytes -= static_cast<std::size_t>(current_->end - top_);
    if (spare_ != nullptr) FreeBlock(spare_);
    spare_ = current_;
    current_ = current_->previous;
    // The older block was full when it was left, so its top is at its begin.
    top_ = current_->begin;
  }
  top_ += bytes;
}

void ParserStack::Clear() noexcept {
  while (current_ != &first_) {
    Block* previous = current_->previous;
    FreeBlock(current_);
    current_ = previous;
  }
  // The spare is not on the chain from current_, so the loop above does not reach it.
  if (spare_ != nullptr) {
    FreeBlock(spare_);
    spare_ = nullptr;
  }
  count_ = 0;
  top_ = first_.end;
}

std::size_t ParserStack::CurrentBlockEntries() const noexcept {
  return static_cast<std::size_t>(current_->end - current_->begin) / entrySize_;
}
