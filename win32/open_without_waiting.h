// Opening a file without ever waiting for it: the open of a FIFO with no
// writer, or of a device that waits for a peer, would hold the process for
// as long as nobody comes. Not a Win32 function: the layer's own helper, and
// the one way the program opens its own files (keys, hives, trust files,
// caches) for reading.
#pragma once

#include <cstdio>

namespace win32 {

// open(2) of the path with the flags (and the mode, for O_CREAT), with
// O_NONBLOCK at the open, taken off again once the file is open, so that the
// descriptor reads and writes as a blocking one does. Close-on-exec, never
// the controlling terminal; an interrupted open is tried again. The
// descriptor, or -1 with errno.
int OpenWithoutWaiting(const char* path, int flags, unsigned mode = 0) noexcept;

// Opens a file of the program's own for reading without ever waiting
// (OpenWithoutWaiting with O_RDONLY and the extra flags, such as O_NOFOLLOW):
// only a regular file is kept; anything else (a FIFO, a device, a socket's
// name, a directory) is closed again at once and refused with EACCES, as the
// layer refuses a file that is no disk file (ERROR_ACCESS_DENIED, 5). The
// descriptor, or -1 with errno.
int OpenRegularFileForReading(const char* path, int extraFlags = 0) noexcept;

// The same as a stdio stream opened for reading, for a library that reads
// through one; null with the errno in `error`, and `notRegular` true when
// the refusal is that of a file that is no regular file.
std::FILE* OpenRegularFileStreamForReading(const char* path, int& error,
                                           bool& notRegular) noexcept;

}  // namespace win32
