// Operations on a connection's socket outside libcurl.
#pragma once

#include <cstddef>

#include "base/strings/byte_cursor.h"

// One send of the whole range with the flags; the range's start moves past
// the bytes sent, whose count is returned. A failure raises Windows::Error
// with the Winsock code.
std::size_t SendOnSocket(int socket, ConstByteCursor& range, int flags);
