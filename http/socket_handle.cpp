/*
 * Moves and closes an owned socket, with the invalid value marking an empty handle.
 */
#include "http/socket_handle.h"

SocketHandle& SocketHandle::operator=(SocketHandle&& other) noexcept {
  if (this != &other) {
    // Closes the previously held socket at the end of this block, once the new one is in place.
    SocketHandle old(Release());
    socket_ = other.Release();
  }
  return *this;
}

SocketHandle::~SocketHandle() {
  if (IsValid()) win32::closesocket(socket_);
}

win32::SOCKET SocketHandle::Release() noexcept {
  const win32::SOCKET socket = socket_;
  socket_ = win32::INVALID_SOCKET;
  return socket;
}
