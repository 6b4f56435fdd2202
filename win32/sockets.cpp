#include "win32/sockets.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

#include "win32/last_error.h"

namespace win32 {

namespace {

DWORD WinsockError(int error) {
  switch (error) {
    case EINTR: return WSAEINTR;
    case EFAULT: return WSAEFAULT;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EBADF:
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case ENETDOWN: return WSAENETDOWN;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case ENOTCONN: return WSAENOTCONN;
    case EPIPE: return WSAESHUTDOWN;
    default: return WSAEINVAL;
  }
}

}  // namespace

int send(int socket, const char* data, int length, int flags) noexcept {
  if (length < 0) {
    SetLastError(WSAEINVAL);
    return SOCKET_ERROR;
  }
  const ssize_t sent = ::send(socket, data, static_cast<std::size_t>(length), flags | MSG_NOSIGNAL);
  if (sent < 0) {
    SetLastError(WinsockError(errno));
    return SOCKET_ERROR;
  }
  return static_cast<int>(sent);
}

namespace {

int PortOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return -1;
}

}  // namespace

int SocketLocalPort(int socket) noexcept {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (socket < 0 || getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  return PortOf(address);
}

int SocketPeerPort(int socket) noexcept {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (socket < 0 || getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  return PortOf(address);
}

}  // namespace win32
