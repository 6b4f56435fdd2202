// What the layer does to the process before the program's own start-up.
#pragma once

namespace win32 {

// Run first in main. Opens /dev/null on each of the descriptors 0, 1 and 2
// that is closed, so that no file opened later becomes a standard stream,
// and remembers that the process started without that stream: GetStdHandle
// has no handle for it (file_handle.h), so that output meant for a closed
// standard output fails instead of vanishing into /dev/null.
// Ignores SIGPIPE: a write on a pipe without a reader or on a reset
// connection then fails with ERROR_NO_DATA / ERROR_BROKEN_PIPE, as it does
// on Windows, instead of ending the process. Neither libcurl nor the
// libraries below it change signal dispositions. Makes the process not
// dumpable: a crash leaves no core file holding the password or the session
// token, and another process of the same user cannot attach to it or read
// its memory (a non-root process can then no longer write the /proc files of
// its own other threads, such as their names).
void PrepareProcess() noexcept;

// True when descriptor 0, 1 or 2 was closed as PrepareProcess found it (it
// holds /dev/null since); false for any other descriptor.
bool StartedWithoutStandardDescriptor(int descriptor) noexcept;

}  // namespace win32
