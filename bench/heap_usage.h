// Heap usage of the benchmark process, for memory figures that cover every
// allocator in it (operator new, and the C allocation functions that some
// libraries call directly): the program defines malloc and its kin, which
// forward to the C library and keep the bytes in use and their peak.
#pragma once

#include <cstddef>

namespace bench {

// Bytes handed out and not yet freed, as the C library counts them
// (malloc_usable_size), so allocator rounding is included.
std::size_t HeapInUse() noexcept;

// Starts a new peak at the current usage.
void ResetHeapPeak() noexcept;

// The most bytes in use since the last ResetHeapPeak.
std::size_t HeapPeak() noexcept;

}  // namespace bench
