// Winsock's send on a connected socket, and the local port of a socket,
// over POSIX sockets.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

inline constexpr int SOCKET_ERROR = -1;
// The Winsock error codes the send reports.
inline constexpr DWORD WSAEINTR = 10004;
inline constexpr DWORD WSAEFAULT = 10014;
inline constexpr DWORD WSAEINVAL = 10022;
inline constexpr DWORD WSAEWOULDBLOCK = 10035;
inline constexpr DWORD WSAENOTSOCK = 10038;
inline constexpr DWORD WSAEMSGSIZE = 10040;
inline constexpr DWORD WSAENETDOWN = 10050;
inline constexpr DWORD WSAECONNABORTED = 10053;
inline constexpr DWORD WSAECONNRESET = 10054;
inline constexpr DWORD WSAENOBUFS = 10055;
inline constexpr DWORD WSAENOTCONN = 10057;
inline constexpr DWORD WSAESHUTDOWN = 10058;

// Sends up to length bytes; returns the count sent, or SOCKET_ERROR with
// the Winsock code as the thread's last error (WSAGetLastError). A peer that
// has gone away is an error (WSAECONNRESET or WSAESHUTDOWN), never a signal.
int send(int socket, const char* data, int length, int flags) noexcept;

// The local port the socket is bound to, or -1 when it has none or is no
// socket.
int SocketLocalPort(int socket) noexcept;
// The port of the peer the socket is connected to, or -1.
int SocketPeerPort(int socket) noexcept;

}  // namespace win32
