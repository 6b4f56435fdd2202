// Heap usage of the benchmark process, for memory figures that cover every
// allocator in it (operator new, and the C allocation functions that some
// libraries call directly): the program defines malloc and its kin, which
// forward to the C library and, while counting is on, keep the bytes in use
// and their peak. Counting is off by default, so timed runs pay nothing but
// a test per call.
#pragma once

#include <cstddef>

namespace bench {

// Starts counting from zero: bytes handed out from now on and not yet
// freed, as the C library counts them (malloc_usable_size), so allocator
// rounding is included.
void StartHeapCounting() noexcept;

// Stops counting and returns the most bytes that were in use at once since
// StartHeapCounting. Blocks freed meanwhile that were made before the start
// lower the count, so the figure is a slight underestimate at worst.
std::size_t StopHeapCounting() noexcept;

}  // namespace bench
