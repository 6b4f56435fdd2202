/*
 * Replaces the C allocation functions with wrappers that forward to glibc and, while counting is
 * on, track the bytes in use and their peak. Added runs after a block is obtained and Removed
 * before it is given up. Sizes come from malloc_usable_size, so they can exceed what was
 * requested.
 */
#include "bench/heap_usage.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

// The C library's own entry points, which glibc exports under these names.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

std::atomic<bool> counting{false};
// Signed, because freeing a block allocated before counting began takes it below zero.
std::atomic<std::ptrdiff_t> inUse{0};
std::atomic<std::ptrdiff_t> peak{0};

void Added(void* block) noexcept {
  if (block == nullptr || !counting.load(std::memory_order_relaxed)) return;
  const auto size = static_cast<std::ptrdiff_t>(malloc_usable_size(block));
  const std::ptrdiff_t now = inUse.fetch_add(size, std::memory_order_relaxed) + size;
  std::ptrdiff_t seen = peak.load(std::memory_order_relaxed);
  // A failed exchange reloads seen, so the loop ends once this thread has stored its value or
  // another has recorded one at least as high.
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
}

void Removed(void* block) noexcept {
  if (block == nullptr || !counting.load(std::memory_order_relaxed)) return;
  inUse.fetch_sub(static_cast<std::ptrdiff_t>(malloc_usable_size(block)),
                  std::memory_order_relaxed);
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
  void* block = __libc_malloc(size);
  Added(block);
  return block;
}

void* calloc(std::size_t count, std::size_t size) {
  void* block = __libc_calloc(count, size);
  Added(block);
  return block;
}

void* realloc(void* block, std::size_t size) {
  // Taken off first, since the old block's size can no longer be read once realloc has released
  // it.
  Removed(block);
  void* moved = __libc_realloc(block, size);
  // A failed realloc leaves the old block in place.
  Added(moved != nullptr || size == 0 ? moved : block);
  return moved;
}

void free(void* block) {
  Removed(block);
  __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size) {
  void* block = __libc_memalign(alignment, size);
  Added(block);
  return block;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  // Counted inside memalign; calling Added here as well would count the block twice.
  return memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
  // A multiple of the pointer size can still fail the power-of-two test: 24 & 23 is 16.
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* block = memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *result = block;
  return 0;
}

}  // extern "C"

namespace bench {

void StartHeapCounting() noexcept {
  // Both totals are cleared before the flag is set, so counting starts from zero.
  inUse.store(0);
  peak.store(0);
  counting.store(true);
}

std::size_t StopHeapCounting() noexcept {
  counting.store(false);
  const std::ptrdiff_t most = peak.load();
  return most > 0 ? static_cast<std::size_t>(most) : 0;
}

}  // namespace bench
