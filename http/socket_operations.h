// Operations on a connection's socket outside libcurl. A failure raises the
// socket error class of its Winsock code (CheckSocketResult).
#pragma once

#include <cstddef>

#include "base/strings/byte_cursor.h"

// Closes the socket.
void CloseSocket(int socket);

// Closes the socket unless it is the invalid socket value -1, which makes
// no system call.
void CloseSocketIfValid(int socket);

// One send of the whole range with the flags; the range's start moves past
// the bytes sent, whose count is returned.
std::size_t SendOnSocket(int socket, ConstByteCursor& range, int flags);
