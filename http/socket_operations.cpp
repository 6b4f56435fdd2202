/*
 * Closes sockets and sends on them, with failures raised through CheckSocketResult.
 */
#include "http/socket_operations.h"

#include <climits>

#include "http/socket_errors.h"
#include "win32/sockets.h"

void CloseSocket(int socket) { CheckSocketResult(win32::closesocket(socket)); }

void CloseSocketIfValid(int socket) {
  if (socket != win32::INVALID_SOCKET) CloseSocket(socket);
}

std::size_t SendOnSocket(int socket, ConstByteCursor& range, int flags) {
  const std::size_t length = range.Remaining();
  // The length send takes is an int, so a longer range is capped and its rest stays for a later
  // call.
  const int asked = length > INT_MAX ? INT_MAX : static_cast<int>(length);
  const int sent = win32::send(socket, reinterpret_cast<const char*>(range.position), asked, flags);
  CheckSocketResult(sent);
  // Reached only after a successful send: with 10 bytes asked and 4 sent, 6 remain in the range.
  range.position += sent;
  return static_cast<std::size_t>(sent);
}
