#include "http/socket_operations.h"

#include <climits>

#include "base/errors/windows_error.h"
#include "win32/last_error.h"
#include "win32/sockets.h"

std::size_t SendOnSocket(int socket, ConstByteCursor& range, int flags) {
  const std::size_t length = range.Remaining();
  const int asked = length > INT_MAX ? INT_MAX : static_cast<int>(length);
  const int sent = win32::send(socket, reinterpret_cast<const char*>(range.position), asked, flags);
  if (sent == win32::SOCKET_ERROR) throw Windows::Error(win32::GetLastError());
  range.position += sent;
  return static_cast<std::size_t>(sent);
}
