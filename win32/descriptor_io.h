// Whole writes and copies on open descriptors, shared by the file functions.
// The write fault hook (fault_injection.h) applies to every write here.
#pragma once

#include <cstddef>

namespace win32 {

// Writes all bytes, retrying short writes and interruptions, and waiting
// (poll) whenever a descriptor in non-blocking mode is full, so that it is
// written as a blocking one is: EAGAIN never comes back. Returns 0 or the
// errno of the failure; written receives the bytes written either way.
int WriteFully(int fd, const void* data, std::size_t size, std::size_t& written) noexcept;

// Wait until a descriptor in non-blocking mode (set by whoever shares it,
// such as the parent of a standard stream) has bytes to read, or takes more
// bytes, as a blocking read or write would. Return 0, also when the other
// end has gone or the descriptor is in an error state (the next read or
// write then reports it), or the errno of the wait.
int WaitUntilReadable(int fd) noexcept;
int WaitUntilWritable(int fd) noexcept;

// Copies everything from the current position of `from` to `to`. Returns 0 or
// the errno of the failure.
int CopyData(int from, int to) noexcept;

}  // namespace win32
