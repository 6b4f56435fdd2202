// SecureZeroMemory: overwrites a block with zeros in a way the compiler may
// not drop, for buffers that held secrets.
#pragma once

#include <cstddef>

namespace win32 {

void SecureZeroMemory(void* block, std::size_t size) noexcept;

}  // namespace win32
